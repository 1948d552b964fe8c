/*
 * Runs the feature script for the tests and hands back its answer as a QJsonObject. PDF bytes go
 * through the API's import or inspector entry, while JSON text is passed straight to the script
 * function by name. Each call builds its own API object, and settingsOf() turns the test's
 * configuration into the settings all of them need.
 */
#include "feature_script.h"

#include "foundation/json.h"
#include "import/js/javascript_features_api.h"
#include "pdf/smart_pdf_document.h"

#include <QJsonDocument>

#include <memory>

namespace qd::test {

namespace {

FeatureLibrarySettings settingsOf(const LibraryConfig& config) {
  FeatureLibrarySettings settings;
  settings.currency = config.currency;
  FeatureLibrarySettings::Shared shared;
  // The rate goes through its short decimal text, so 8.875 reaches Decimal as "8.875" and not as a
  // binary fraction.
  for (double rate : config.taxRates) shared.taxRates.push_back(Decimal::parse(QString::number(rate)));
  shared.preferMDY = config.preferMDY;
  settings.shared = shared;
  return settings;
}

QJsonObject toJson(const std::optional<Value>& answer) {
  // No answer becomes an empty object, which tests can tell from an answer without success.
  if (!answer) return {};
  return QJsonDocument::fromJson(stableJSONString(*answer).toUtf8()).object();
}

}  // namespace

QJsonObject parseFeatures(const QByteArray& pdf, const LibraryConfig& config) {
  JavascriptFeaturesAPI api;
  return toJson(api.parseFeaturesForImportWithData(pdf, settingsOf(config)));
}

QJsonObject parseFound(const QByteArray& pdf, bool preferMDY) {
  std::unique_ptr<SmartPDFDocument> document = SmartPDFDocument::fromData(pdf);
  if (!document) return {};
  JavascriptFeaturesAPI api;
  return toJson(api.parseFound(document->foundDocument(1), settingsOf({{}, QStringLiteral("EUR"), preferMDY})));
}

QJsonObject parseFeaturesJson(const QString& json, const LibraryConfig& config) {
  JavascriptFeaturesAPI api;
  return toJson(api.call(api.methodName, {json, JavascriptFeaturesAPI::featuresConfiguration(settingsOf(config))}));
}

QJsonObject parseFoundJson(const QString& json, bool preferMDY) {
  JavascriptFeaturesAPI api;
  const Value config = JavascriptFeaturesAPI::foundConfiguration(settingsOf({{}, QStringLiteral("EUR"), preferMDY}));
  return toJson(api.call(api.methodName2, {json, config}));
}

}  // namespace qd::test
