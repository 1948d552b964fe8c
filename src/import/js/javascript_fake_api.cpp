/*
 * Turns a count, an optional seed and an optional reference date into one synchronous script call
 * and hands its answer back unchanged.
 */
#include "import/js/javascript_fake_api.h"

#include "import/js/javascript_einvoice_api.h"

namespace qd {

JavascriptFakeAPI::JavascriptFakeAPI(const QString& scriptFolder)
    : JavascriptApi(QStringLiteral("dump03"), QStringLiteral("js-fake"), scriptFolder) {}

std::optional<Value> JavascriptFakeAPI::generateFakeData(int64_t count, std::optional<uint32_t> seed,
                                                          std::optional<QDate> referenceDate) {
  // An option that was not given stays out of the object, so a seed of 0 still differs from no
  // seed.
  ValueObject options;
  if (seed) options.emplace(QStringLiteral("seed"), Value(static_cast<int64_t>(*seed)));
  if (referenceDate) options.emplace(QStringLiteral("referenceDate"), Value(referenceDate->toString(Qt::ISODate)));
  return call(methodName, {Value(count), Value(JavascriptEInvoiceAPI::languageCode(locale_)), Value(std::move(options))});
}

}  // namespace qd
