/*
 * Builds what the export tests start from and reads back what the export wrote. The fixture writes
 * a library package to a temporary folder, opens it and lets tests add documents. The PDF makers
 * return bytes in memory, which the file writers put on disk and whose paths the tests pass on.
 * Results are read through poppler, or through child processes such as a Python script, so that a
 * mistake in the export's own code cannot hide itself in the check.
 */
#include "export_test_support.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QBuffer>

#include <poppler-document.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <poppler-page.h>

#include "foundation/json.h"
#include "foundation/uid.h"
#include "model/currency.h"
#include "model/settings_schema.h"
#include "model/tax_details.h"
#include "platform/pdfkit/pdf_document.h"
#include "platform/pdfkit/pdf_page.h"
#include "sync/info_file.h"
#include "test_files.h"

namespace qd::testing {

// The info file has to be on disk before read is called, and a value returned by read means
// failure. A fatal assertion here skips the test body, but TearDown still runs.
void ExportLibraryTest::SetUp() {
  ASSERT_TRUE(dir_.isValid());
  // The trailing slash makes this a folder URL: a relative URL resolved against it stays inside
  // the package instead of replacing its last segment.
  const QUrl url = QUrl::fromLocalFile(dir_.filePath(QStringLiteral("Books.quilldesk")) + QLatin1Char('/'));
  QDir().mkpath(url.toLocalFile());
  SyncInfoFile info;
  info.workspaceId = qyUUID();
  info.createClientId = QStringLiteral("creator");
  info.createDate = 1700000000;
  ASSERT_TRUE(writeInfoFile(infoFileUrl(url), info));
  library_ = VXLedraLibrary::create();
  ASSERT_FALSE(library_->read(url).has_value());
  std::shared_ptr<SettingsSchema> shared = library_->settingsSynced();
  ASSERT_TRUE(shared);
  shared->setValue(QStringLiteral("sCurrency"), QStringLiteral("EUR"));
  shared->setQyTaxRates({{QStringLiteral("7"), TaxRate{7}}, {QStringLiteral("19"), TaxRate{19}}});
  setDefaultCurrencyCode(QStringLiteral("EUR"));
}

// The library can still be null when SetUp stopped early. It is closed here while the temporary
// folder exists, since dir_ is removed only when the fixture is destroyed.
void ExportLibraryTest::TearDown() {
  if (library_) library_->close();
  library_.reset();
}

// Empty strings and unset optionals leave a field as the new document has it. Two fields differ:
// the currency is written in every case, and an unset credit is stored as an empty Value, which is
// not the same as the default false.
std::shared_ptr<DocumentSchema> ExportLibraryTest::addDocument(const DocumentFields& fields) {
  ObjectContext& moc = *library_->moc();
  std::shared_ptr<DocumentSchema> document = DocumentSchema::qyMakeDocumentSchemaWithMOC(moc);
  if (!fields.uid.isEmpty()) document->setValue(QStringLiteral("uid"), fields.uid);
  if (!fields.title.isEmpty()) document->setValue(QStringLiteral("title"), fields.title);
  if (!fields.reference.isEmpty()) document->setValue(QStringLiteral("name"), fields.reference);
  // Noon keeps the calendar day stable when the time is converted to a zone less than twelve hours
  // away.
  if (fields.date)
    document->setValue(QStringLiteral("date"), QDateTime(QDate::fromString(*fields.date, Qt::ISODate), QTime(12, 0)));
  if (fields.gross) document->setValue(QStringLiteral("gross"), Decimal::parse(*fields.gross));
  document->setValue(QStringLiteral("currencyCode"), fields.currency);
  if (fields.credit)
    document->setValue(QStringLiteral("credit"), *fields.credit);
  else
    document->setValue(QStringLiteral("credit"), Value());
  for (const auto& [rate, amount] : fields.taxLines) qySetTaxDetailWithPercent(*document, rate, Decimal::parse(amount));
  // The sum is updated once, after the last tax line is set, and not at all for a document without
  // lines.
  if (!fields.taxLines.empty()) qyTaxUpdateSum(*document);
  if (!fields.iban.isEmpty()) document->setValue(QStringLiteral("iban"), fields.iban);
  if (!fields.category.isEmpty())
    document->setValue(QStringLiteral("category"),
                       document->qyAssignByTitleWithEntityName(QStringLiteral("CategorySchema"), fields.category, std::nullopt)->uid());
  if (!fields.contact.isEmpty())
    document->setValue(QStringLiteral("contact"),
                       document->qyAssignByTitleWithEntityName(QStringLiteral("ContactSchema"), fields.contact, std::nullopt)->uid());
  if (fields.pdf) document->qyAssetSetWithData(*fields.pdf, QStringLiteral("scan.pdf"), QStringLiteral("application/pdf"));
  return document;
}

namespace {

QString exportArtifactPath(const QString& name) { return artifactPath(QStringLiteral("export/") + name); }

}  // namespace

void saveScreenshot(QWidget* widget, const QString& name) { EXPECT_TRUE(widget->grab().save(exportArtifactPath(name))); }

void ExportLibraryTest::keepArtifact(const QString& path) const {
  const QString target = exportArtifactPath(QFileInfo(path).fileName());
  // QFile::copy refuses to overwrite, so the copy from an earlier run has to go first.
  QFile::remove(target);
  QFile::copy(path, target);
}

QByteArray makePdf(const QStringList& pageTexts, const QSizeF& size, bool markCorners) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  // At 72 dots per inch one painter unit is one point, so the coordinates below and the page size
  // share a unit. The zero margins put the origin in the page's corner.
  writer.setResolution(72);
  writer.setPageLayout(QPageLayout(QPageSize(size, QPageSize::Point), QPageLayout::Portrait, QMarginsF()));
  QPainter painter(&writer);
  QFont font(QStringLiteral("Liberation Sans"));
  font.setPointSizeF(24);
  painter.setFont(font);
  for (int i = 0; i < pageTexts.size(); ++i) {
    // The writer starts with its first page open, so a new page is needed only from the second
    // text on.
    if (i > 0) writer.newPage();
    painter.drawText(QPointF(40, 60), pageTexts[i]);
    if (!markCorners) continue;
    const QRectF page(QPointF(0, 0), size);
    painter.drawText(page, Qt::AlignLeft | Qt::AlignTop, QStringLiteral("TL"));
    painter.drawText(page, Qt::AlignRight | Qt::AlignBottom, QStringLiteral("BR"));
  }
  // Ending the painter finishes the PDF; before that the bytes lack the closing part of the file.
  painter.end();
  return bytes;
}

QByteArray rotatedPdf(const QByteArray& pdf, int degrees) {
  std::shared_ptr<PdfDocument> document = PdfDocument::open(pdf);
  for (PdfPage& page : document->pages()) page.setRotation(degrees);
  return document->write().value_or(QByteArray());
}

QByteArray croppedPdf(const QByteArray& pdf, const QRectF& cropBox) {
  QPDF document;
  // qpdf reads from this memory without copying it, so the bytes must outlive the document object.
  document.processMemoryFile("source", pdf.constData(), static_cast<size_t>(pdf.size()));
  // PDF coordinates grow upward, so the rectangle's top() is the lower edge. QRectF(0, 421, 595,
  // 421) becomes [0 421 595 842], the upper half of an 842-point page.
  for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(document).getAllPages())
    page.getObjectHandle().replaceKey(
        "/CropBox", QPDFObjectHandle::newFromRectangle(QPDFObjectHandle::Rectangle(
                        cropBox.left(), cropBox.top(), cropBox.right(), cropBox.bottom())));
  QPDFWriter writer(document);
  writer.setOutputMemory();
  writer.write();
  std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
  return QByteArray(reinterpret_cast<const char*>(buffer->getBuffer()), static_cast<qsizetype>(buffer->getSize()));
}

QString writeFile(const QString& path, const QByteArray& data) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(data);
  return path;
}

QString writeLibraryAsset(const QString& folder, const QString& name, const QByteArray& data) {
  const QDir package(QDir(folder).filePath(QStringLiteral("Source.quilldesk")));
  QDir().mkpath(package.filePath(QStringLiteral("assets")));
  writeFile(package.filePath(QStringLiteral("info.json")), "{}");
  return writeFile(package.filePath(QStringLiteral("assets/") + name), data);
}

std::vector<PdfPageFacts> readPdf(const QString& path) {
  std::vector<PdfPageFacts> pages;
  std::unique_ptr<poppler::document> document(poppler::document::load_from_file(QFile::encodeName(path).toStdString()));
  if (!document) return pages;
  for (int i = 0; i < document->pages(); ++i) {
    std::unique_ptr<poppler::page> page(document->create_page(i));
    PdfPageFacts facts;
    // The media box is the whole sheet, so a crop box does not change the reported size.
    const poppler::rectf rect = page->page_rect(poppler::media_box);
    facts.size = QSizeF(rect.width(), rect.height());
    for (const poppler::text_box& box : page->text_list()) {
      const poppler::byte_array utf8 = box.text().to_utf8();
      const poppler::rectf b = box.bbox();
      facts.words.push_back({QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())),
                             QRectF(b.x(), b.y(), b.width(), b.height())});
    }
    pages.push_back(std::move(facts));
  }
  return pages;
}

// Compares whole words, and poppler splits text at spaces, so a text to be found this way must be
// a single word.
std::optional<PdfWordBox> findWord(const PdfPageFacts& page, const QString& text) {
  for (const PdfWordBox& word : page.words)
    if (word.text == text) return word;
  return std::nullopt;
}

ToolRun runTool(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  ToolRun run;
  // A program that does not start, or runs longer than 60 seconds, leaves status -1 and empty
  // output. A crash also gives -1, but keeps what was printed.
  if (!process.waitForFinished(60000)) return run;
  run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.out = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
  return run;
}

Value readWorkbook(const QString& path) {
  // openpyxl returns a formula cell as its formula text here, not as a computed result. json.dumps
  // escapes non-ASCII characters, so the output does not depend on the child's locale.
  static const QString kScript = QStringLiteral(R"(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
sheets = []
for ws in wb.worksheets:
    rows = [[c.value for c in row] for row in ws.iter_rows()]
    widths = {k: v.width for k, v in ws.column_dimensions.items()}
    bold = [[bool(c.font and c.font.b) for c in row] for row in ws.iter_rows()]
    formats = [[c.number_format for c in row] for row in ws.iter_rows()]
    sheets.append({"title": ws.title, "rows": rows, "widths": widths, "bold": bold, "formats": formats})
print(json.dumps({"sheets": sheets}))
)");
  const ToolRun run = runTool(kPython, {QStringLiteral("-c"), kScript, path});
  EXPECT_EQ(run.status, 0) << run.out.toStdString();
  return parseJSON(run.out.toUtf8()).value_or(Value());
}

}  // namespace qd::testing
