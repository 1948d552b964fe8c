/*
 * Turns the chosen documents into the report's table and, on request, joins their PDFs behind the
 * finished report. reportRows formats the values of each document and adds up the totals;
 * makeReportSection combines those rows with headings and columns built from the visible entries
 * of the column configuration. Rows, headings and columns meet through the column ids, which are
 * the keys of the row maps. joinReportAttachments works on files instead, so the report file has
 * to be written before it is called.
 */
#include "export/report_document.h"

#include "export/pdf_export.h"
#include "import/transformers/vx_date_transformers.h"
#include "import/transformers/vx_decimal_transformers.h"
#include "model/document_display_values.h"
#include "model/export_file_names.h"
#include "platform/kit/private_temp_folder.h"

#include <QFile>

namespace qd {

namespace {

bool boolSetting(const LocalSchema& local, const char* key) {
  return local.primitiveValue(QString::fromLatin1(key)).toBool();
}

// Gives the text a cell prints. The key matters for decimals alone: 1.5 becomes 1.50000 under
// "exchangeRate" and 1.50 under another key.
QVariant printable(const QString& key, const Value& value) {
  if (value.isDecimal())
    return key == QLatin1String("exchangeRate") ? transformedValue<VXExchangeTransformer>(value).toString()
                                                : transformedValue<VXAmountTransformer>(value).toString();
  if (value.isDate()) return transformedValue<VXShortDateTransformer>(value).toString();
  // None becomes an invalid QVariant before toString is reached, which keeps a missing value apart
  // from a text.
  if (value.isNone()) return QVariant();
  return value.toString();
}

QString totalText(const Decimal& total) { return transformedValue<VXAmountTransformer>(Value(total)).toString(); }

}  // namespace

ReportSettings ReportSettings::load(const LocalSchema& local) {
  ReportSettings settings;
  settings.title = local.primitiveValue(QStringLiteral("lReportTitle")).toString();
  settings.sum = boolSetting(local, "lReportSum");
  settings.sign = boolSetting(local, "lReportSign");
  settings.landscape = boolSetting(local, "lReportLandscape");
  settings.attach = boolSetting(local, "lReportAttach");
  settings.attachFormatted = boolSetting(local, "lReportAttachFormatted");
  return settings;
}

// The columns are written along with the settings but do not come back through load, so a caller
// has to read them from the record itself.
void ReportSettings::store(LocalSchema& local, const ValueArray& columns) const {
  local.setValue(QStringLiteral("lReportTitle"), title);
  local.setValue(QStringLiteral("lReportSum"), sum);
  local.setValue(QStringLiteral("lReportLandscape"), landscape);
  local.setQyReportColumns(Value(columns));
  local.setValue(QStringLiteral("lReportSign"), sign);
  local.setValue(QStringLiteral("lReportAttach"), attach);
  local.setValue(QStringLiteral("lReportAttachFormatted"), attachFormatted);
}

QFont reportBaseFont() {
  QFont font(pdfFontFamily(QStringLiteral("Helvetica Neue")));
  font.setPointSizeF(8);
  return font;
}

// Width 0 is what makes the column flexible; makeReportSection overwrites it with 70 for entries
// marked "fixed".
PrintColumnPtr makeReportColumn(const QString& identifier, const QFont& baseFont) {
  PrintColumnPtr column = PrintColumn::make(identifier, 0);
  column->font = baseFont;
  column->textColor = Qt::black;
  return column;
}

// The result of the file name call is not used: it works through the documents themselves, so it
// has to run before the loop reads their values.
QList<PrintValues> reportRows(const ExportDocuments& documents, const ExportLibrary& library, bool sign, bool sum) {
  // Every document's file name in the report is unique.
  uniquePromisedFileNamesForDocumentEntities(documents, true);
  QList<PrintValues> rows;
  Decimal tax, net, amount;
  for (const std::shared_ptr<DocumentSchema>& document : documents) {
    const ValueObject values = valuesForDocumentSchema(*document, library, sign);
    PrintValues row;
    // The row takes in the values of hidden columns too, since makeReportSection picks the columns
    // without touching the rows.
    for (const auto& [key, value] : values) row.insert(key, printable(key, value));
    rows.append(row);
    // Signed amounts of 100 and -30 give a total of 70.00. A document without a normalized figure
    // adds a default Decimal and still keeps its row. With no documents at all, sum still appends
    // a totals row.
    tax += signedTaxNormalized(*document).value_or(Decimal());
    net += signedNetNormalized(*document).value_or(Decimal());
    amount += signedAmountNormalized(*document).value_or(Decimal());
  }
  // The totals are signed whatever the rows show.
  if (sum)
    rows.append(PrintValues{{QStringLiteral("summary"), true},
                            {QStringLiteral("taxNorm"), totalText(tax)},
                            {QStringLiteral("netNorm"), totalText(net)},
                            {QStringLiteral("amount"), totalText(amount)}});
  return rows;
}

std::shared_ptr<VXPrintDocumentSectionDefault> makeReportSection(const ExportDocuments& documents,
                                                                 const ExportLibrary& library,
                                                                 const ValueArray& columns,
                                                                 const ReportSettings& settings,
                                                                 const PrintPaper& paper, const QFont& baseFont) {
  // The "type" entry is what the section recognizes the heading row by; without it the row would
  // be given a zebra background.
  PrintValues headers{{QStringLiteral("type"), QStringLiteral("header")}};
  PrintColumns printColumns;
  for (const Value& entry : columns) {
    if (isHiddenExportColumn(entry)) continue;
    const QString id = entry[QStringLiteral("id")].toString();
    headers.insert(id, entry[QStringLiteral("title")].toString());
    PrintColumnPtr column = makeReportColumn(id, baseFont);
    column->width = entry[QStringLiteral("fixed")].toBool() ? 70 : 0;
    column->textAlignment = static_cast<int>(entry[QStringLiteral("align")].toInt(0));
    printColumns.push_back(column);
  }
  auto section = std::make_shared<VXPrintDocumentSectionDefault>();
  section->baseFont = baseFont;
  section->titleString = settings.title;
  section->headers = headers;
  section->values = reportRows(documents, library, settings.sign, settings.sum);
  // Has to come before setColumns, which hands these margins to the columns that have none; set
  // afterwards, they would not reach them.
  section->setColumnMargins(PrintMargins::all(5));
  section->setColumns(printColumns);
  // The bottom margin of 40 leaves room for the page number, which the section draws from 30 to 10
  // above the lower edge of the page.
  section->pageMargins = PrintMargins::withTopRightBottomLeft(20, 20, 40, 40);
  section->pageSize = settings.landscape ? paper.landscapeSize() : paper.size();
  return section;
}

std::optional<QString> joinReportAttachments(const QString& reportFile, const QString& target,
                                             const ExportDocuments& documents, bool stamped,
                                             const SettingsSchema* shared, const QSizeF& paper) {
  QStringList sources{reportFile};
  QString stampedFile;
  if (stamped) {
    stampedFile = privateTempFolderFileNameWithSuffix(QStringLiteral("pdf"));
    const PdfExportResult copies =
        writeStampedPdf(stampedFile, stampSources(documents, shared), stampOptions(paper, false, true));
    // Without its stamped copies the report is not joined at all, and target stays as it was.
    if (copies.error) return copies.error;
    sources << stampedFile;
  } else {
    sources << storedPdfPaths(documents);
  }
  const PdfExportResult joined = writeJoinedPDF(target, sources, false);
  // Runs before the join's error is looked at, so the temporary copies are removed after a failed
  // join as well.
  if (!stampedFile.isEmpty()) QFile::remove(stampedFile);
  if (joined.error) return joined.error;
  if (!joined.skipped.isEmpty())
    return QStringLiteral("%1 of the documents' PDFs could not be read").arg(joined.skipped.size());
  return std::nullopt;
}

}  // namespace qd
