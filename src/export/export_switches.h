// The keys of what a batch export writes: this device's switches in the library's
// per-device record, and the PDF mode in the user defaults.

#ifndef QUILLDESK_EXPORT_EXPORT_SWITCHES_H_
#define QUILLDESK_EXPORT_EXPORT_SWITCHES_H_

#include <QString>
#include <QStringList>

namespace qd {

inline const QString kExportDATEV = QStringLiteral("lExportDATEV");
inline const QString kExportXLS = QStringLiteral("lExportXLS");
inline const QString kExportXLSGrouped = QStringLiteral("lExportXLSGrouped");
inline const QString kExportCSV = QStringLiteral("lExportCSV");
inline const QString kExportJSON = QStringLiteral("lExportJSON");
inline const QString kExportPDF = QStringLiteral("lExportPDF");
inline const QString kExportPDFFormatted = QStringLiteral("lExportPDFFormatted");
inline const QString kExportPDFDuplex = QStringLiteral("lExportPDFDuplex");
inline const QString kExportOriginal = QStringLiteral("lExportOriginal");
inline const QString kExportZIP = QStringLiteral("lExportZIP");
inline const QString kExportSign = QStringLiteral("lExportSign");

// Every switch, in the order the export window shows them.
inline const QStringList kExportSwitches{kExportCSV,        kExportJSON,         kExportXLS,       kExportXLSGrouped,
                                         kExportPDF,        kExportPDFFormatted, kExportPDFDuplex, kExportOriginal,
                                         kExportDATEV,      kExportZIP,          kExportSign};
// The switches that each write an output; an export needs at least one of them.
inline const QStringList kExportOutputSwitches{kExportPDF,  kExportOriginal, kExportXLS,
                                               kExportJSON, kExportDATEV,    kExportCSV};

// 1: one joined "Ledra.pdf"; any other value: one PDF per document in "Ledra".
inline const QString kExportPDFModeKey = QStringLiteral("ExportPDFMode");

}  // namespace qd

#endif  // QUILLDESK_EXPORT_EXPORT_SWITCHES_H_
