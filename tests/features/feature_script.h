// The shipped feature script as the import and the inspector call it, through the
// JavaScript bridge: the found content of a PDF as JSON text and the library's
// configuration in, the script's object out (as JSON, to compare and print easily).

#ifndef QUILLDESK_TESTS_FEATURES_FEATURE_SCRIPT_H_
#define QUILLDESK_TESTS_FEATURES_FEATURE_SCRIPT_H_

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <vector>

namespace qd::test {

// What the library tells the script.
struct LibraryConfig {
  std::vector<double> taxRates{7, 19};
  QString currency = QStringLiteral("EUR");
  bool preferMDY = false;
};

// The import's answer for the PDF (its first three pages); an empty object when the import
// entry gives none.
QJsonObject parseFeatures(const QByteArray& pdf, const LibraryConfig& config);
// The inspector's answer for the words of the PDF's first page.
QJsonObject parseFound(const QByteArray& pdf, bool preferMDY = false);
// The script functions called with found-document JSON text written by hand.
QJsonObject parseFeaturesJson(const QString& json, const LibraryConfig& config);
QJsonObject parseFoundJson(const QString& json, bool preferMDY = false);

}  // namespace qd::test

#endif  // QUILLDESK_TESTS_FEATURES_FEATURE_SCRIPT_H_
