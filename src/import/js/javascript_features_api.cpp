/*
 * Builds the arguments of the two feature script functions and filters what they answer. Both
 * paths meet in callWithFoundDocument(), which turns the found document into JSON text, makes the
 * call and, in debug mode, logs what goes in and out. parseFeatures() and parseFound() return the
 * script's answer as it is; the entries that start from PDF bytes or from a single page build the
 * found document first and drop an answer that does not report success. The library settings come
 * in as a parameter, so nothing here reads the library itself.
 */
#include "import/js/javascript_features_api.h"

#include "foundation/json.h"
#include "foundation/logger.h"
#include "pdf/page_words.h"

#include <QStringDecoder>
#include <QStringList>

namespace qd {
namespace {

// The import always sends this many pages; the library's page setting only informs the script.
constexpr int kImportPages = 3;

// The kind is tested before the value, so a "success" of 1 or "true" does not count, nor does an
// answer without the key.
bool reportsSuccess(const Value& answer) { return answer["success"].isBool() && answer["success"].toBool(); }

QString describeAnswer(const std::optional<Value>& answer) {
  return answer ? stableJSONString(*answer) : QStringLiteral("nil");
}

}  // namespace

JavascriptFeaturesAPI::JavascriptFeaturesAPI(const QString& scriptFolder)
    : JavascriptApi(QStringLiteral("dump02"), QStringLiteral("js-features"), scriptFolder) {}

Value JavascriptFeaturesAPI::featuresConfiguration(const std::optional<FeatureLibrarySettings>& library) {
  ValueArray taxRates;
  bool preferMDY = false;
  // Stays an explicit null when there is no limit, so the configuration has the same five keys in
  // every case.
  Value maxPages = Value::null();
  if (library && library->shared) {
    for (const Decimal& rate : library->shared->taxRates) taxRates.emplace_back(rate);
    preferMDY = library->shared->preferMDY;
    if (library->shared->maxPages) maxPages = Value(*library->shared->maxPages);
  }
  return Value{{"taxRates", Value(std::move(taxRates))},
               {"currency", library ? library->currency : QStringLiteral("USD")},
               {"preferMDY", preferMDY},
               {"maxPages", maxPages},
               {"debug", isDebugMode()}};
}

Value JavascriptFeaturesAPI::foundConfiguration(const std::optional<FeatureLibrarySettings>& library) {
  const bool preferMDY = library && library->shared && library->shared->preferMDY;
  return Value{{"preferMDY", preferMDY}, {"debug", isDebugMode()}};
}

std::optional<Value> JavascriptFeaturesAPI::callWithFoundDocument(const QString& function, const char* operation,
                                                                  const SmartFoundDocument& info,
                                                                  const Value& configuration) {
  // Two failures end here without a call: the document gives no data, or its bytes are not valid
  // UTF-8. The decoder knows of an error only after decode() has run, hence the order.
  const std::optional<QByteArray> data = info.toData();
  QStringDecoder decoder(QStringDecoder::Utf8);
  const QString json = data ? decoder.decode(*data) : QString();
  if (!data || decoder.hasError()) {
    LumoLogger::log().warn(QStringLiteral("#js JSON encoding failed"));
    return std::nullopt;
  }
  const QString prefix = QStringLiteral("#js %1 ").arg(QString::fromLatin1(operation));
  if (isDebugMode()) {
    LumoLogger::log().log(prefix + "Config: " + stableJSONString(configuration), kLogDebug);
    LumoLogger::log().log(prefix + "JSON: " + json, kLogDebug);
  }
  std::optional<Value> answer = call(function, {json, configuration});
  if (isDebugMode()) LumoLogger::log().log(prefix + "JSON: " + describeAnswer(answer), kLogDebug);
  return answer;
}

std::optional<Value> JavascriptFeaturesAPI::parseFeatures(const SmartFoundDocument& info,
                                                          const std::optional<FeatureLibrarySettings>& library) {
  return callWithFoundDocument(methodName, "parseFeatures", info, featuresConfiguration(library));
}

std::optional<Value> JavascriptFeaturesAPI::parseFound(const SmartFoundDocument& info,
                                                       const std::optional<FeatureLibrarySettings>& library) {
  return callWithFoundDocument(methodName2, "parseFound", info, foundConfiguration(library));
}

std::optional<Value> JavascriptFeaturesAPI::parseFeaturesForImportWithData(
    const QByteArray& pdfData, const std::optional<FeatureLibrarySettings>& library) {
  const std::unique_ptr<SmartPDFDocument> document = SmartPDFDocument::fromData(pdfData);
  // Bytes that cannot be opened as a PDF end here, before the script is asked.
  if (!document) return std::nullopt;
  // Lines are read as the page is shown: a page turned by /Rotate holds its words sideways.
  const SmartFoundDocument found = document->displayedFoundDocument(kImportPages);
  // Covers the whole document, not just the pages sent: for a PDF of 10 pages the script sees
  // pages 1 to 3, while the text holds all 10.
  const QString text = wholeTextOfPDF(*document);
  std::optional<Value> answer = parseFeatures(found, library);
  if (!answer || !reportsSuccess(*answer)) return std::nullopt;
  // The success check has also shown that the answer is an object, so a key can be added to it.
  // The text goes beside "success" and "info", not into "info".
  answer->insert(QStringLiteral("text"), text);
  return answer;
}

std::optional<Value> JavascriptFeaturesAPI::parseFeaturesFromPdfPage(
    const PdfPage* page, const std::optional<FeatureLibrarySettings>& library) {
  if (page == nullptr || !page->isValid()) return std::nullopt;
  SmartFoundDocument found;
  // The page list is optional and starts out absent; emplace() creates it before the one page is
  // added.
  found.pages.emplace().push_back(smartFoundPage(*page));
  std::optional<Value> answer = parseFound(found, library);
  if (!answer || !reportsSuccess(*answer)) return std::nullopt;
  return answer;
}

// A page without text still takes its place in the join: pages "A", "" and "B" give "A\n\nB". A
// document without pages gives an empty text.
QString wholeTextOfPDF(const SmartPDFDocument& document) {
  QStringList pages;
  for (const std::shared_ptr<SmartPDFPage>& page : document.pages()) {
    pages.append(smartDisplayedTextLines(page->pdfPage()).join(QLatin1Char('\n')));
  }
  return pages.join(QLatin1Char('\n'));
}

}  // namespace qd
