// JavascriptFeaturesAPI: the native side of the feature script, which recognises a
// document's values (date, amounts, taxes, IBAN, currency) from the words of its pages
// and their boxes.
//
// The import sends the first three pages of each imported PDF to "swiftParseFeatures"
// and applies the answer to the new document (recognised_values.h); the inspector sends
// the words of one page to "swiftParseFound" and overlays the values it reports.
//
// Both script functions are synchronous and receive two arguments: the found document as
// compact JSON text (not an object) and a configuration object. Their answer is an object
// {"success": Bool, "info": {...}}.
//
// Threads: as JavascriptApi; one caller per instance.

#ifndef QUILLDESK_IMPORT_JS_JAVASCRIPT_FEATURES_API_H_
#define QUILLDESK_IMPORT_JS_JAVASCRIPT_FEATURES_API_H_

#include "import/js/javascript_api.h"
#include "pdf/found_content.h"
#include "pdf/smart_pdf_document.h"
#include "platform/kit/decimal.h"
#include "platform/kit/value.h"
#include "platform/pdfkit/pdf_page.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace qd {

// What the feature script is told of the library, read by the caller on its own thread.
struct FeatureLibrarySettings {
  // Of the library's shared settings record.
  struct Shared {
    std::vector<Decimal> taxRates;  // sorted
    bool preferMDY = false;         // ambiguous numeric dates read month before day
    std::optional<int64_t> maxPages;
  };

  QString currency;              // the library's currency code
  std::optional<Shared> shared;  // none when the library has no shared settings record
};

class JavascriptFeaturesAPI : public JavascriptApi {
 public:
  // The shipped feature script; tests name another folder.
  explicit JavascriptFeaturesAPI(const QString& scriptFolder = defaultScriptFolder());

  const QString methodName = QStringLiteral("swiftParseFeatures");
  const QString methodName2 = QStringLiteral("swiftParseFound");

  // "swiftParseFeatures" of the found document; its answer, whatever "success" says.
  virtual std::optional<Value> parseFeatures(const SmartFoundDocument& info,
                                             const std::optional<FeatureLibrarySettings>& library);
  // The import's entry: the first three pages of the PDF (whatever the library's page
  // setting) to "swiftParseFeatures". The answer only when its "success" is the Bool true,
  // with "text" set to the whole text of the PDF; none for bytes that are no PDF.
  virtual std::optional<Value> parseFeaturesForImportWithData(
      const QByteArray& pdfData, const std::optional<FeatureLibrarySettings>& library);
  // "swiftParseFound" of the found document; its answer, whatever "success" says.
  virtual std::optional<Value> parseFound(const SmartFoundDocument& info,
                                          const std::optional<FeatureLibrarySettings>& library);
  // The words of one page to "swiftParseFound"; the answer only when it reports success.
  // None for no page or an invalid one.
  virtual std::optional<Value> parseFeaturesFromPdfPage(const PdfPage* page,
                                                        const std::optional<FeatureLibrarySettings>& library);

  // {"taxRates", "currency", "preferMDY", "maxPages", "debug"}; without a library: no
  // rates, "USD", false, null.
  static Value featuresConfiguration(const std::optional<FeatureLibrarySettings>& library);
  // {"preferMDY", "debug"}.
  static Value foundConfiguration(const std::optional<FeatureLibrarySettings>& library);

 private:
  std::optional<Value> callWithFoundDocument(const QString& function, const char* operation,
                                             const SmartFoundDocument& info, const Value& configuration);
};

// The text of every page of the PDF: its lines joined by "\n", the pages too.
QString wholeTextOfPDF(const SmartPDFDocument& document);

}  // namespace qd

#endif  // QUILLDESK_IMPORT_JS_JAVASCRIPT_FEATURES_API_H_
