// JavascriptFakeAPI: the native side of the sample-data script, which makes the contents of
// a sample library: change records of contacts, categories, tags and documents ("items")
// and for each document an invoice description that the e-invoice script renders ("pdf").
//
// Threads: as JavascriptApi; the call is synchronous and may run on any thread.

#ifndef QUILLDESK_IMPORT_JS_JAVASCRIPT_FAKE_API_H_
#define QUILLDESK_IMPORT_JS_JAVASCRIPT_FAKE_API_H_

#include <QDate>
#include <QLocale>
#include <QString>
#include <cstdint>
#include <optional>

#include "import/js/javascript_api.h"
#include "platform/kit/value.h"

namespace qd {

class JavascriptFakeAPI : public JavascriptApi {
 public:
  // The shipped sample-data script; tests name another folder.
  explicit JavascriptFakeAPI(const QString& scriptFolder = defaultScriptFolder());

  const QString methodName = QStringLiteral("swiftSyncCreateFakeContent");

  // "swiftSyncCreateFakeContent" (generateFakeDataWithCount:) with the count and the
  // locale's language; its answer when it is an object. With a seed and a reference date
  // the answer is the same at every call; without, the script draws a seed and takes today.
  virtual std::optional<Value> generateFakeData(int64_t count, std::optional<uint32_t> seed = std::nullopt,
                                                std::optional<QDate> referenceDate = std::nullopt);

  // The locale whose language the texts use; the user's by default.
  void setLocale(const QLocale& locale) { locale_ = locale; }

 private:
  QLocale locale_;
};

}  // namespace qd

#endif  // QUILLDESK_IMPORT_JS_JAVASCRIPT_FAKE_API_H_
