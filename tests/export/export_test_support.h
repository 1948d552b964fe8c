// Helpers of the export tests: an open library with currency and tax rates and documents
// made in it, PDFs made for them, and independent readers of what the export writes
// (poppler for PDFs, openpyxl for workbooks, the command-line checkers).

#ifndef QUILLDESK_TESTS_EXPORT_EXPORT_TEST_SUPPORT_H_
#define QUILLDESK_TESTS_EXPORT_EXPORT_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

#include "library/vx_ledra_library.h"
#include "model/document_schema.h"
#include "platform/kit/value.h"

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
QT_END_NAMESPACE

namespace qd::testing {

struct DocumentFields {
  QString uid;
  QString title;
  QString reference;
  std::optional<QString> date;  // "2024-03-01"
  std::optional<QString> gross;
  std::vector<std::pair<double, QString>> taxLines;
  std::optional<bool> credit = false;
  QString currency = QStringLiteral("EUR");
  QString category;
  QString contact;
  QString iban;
  std::optional<QByteArray> pdf;
};

// A library (currency EUR, tax rates 7 and 19) open for the test.
class ExportLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::shared_ptr<DocumentSchema> addDocument(const DocumentFields& fields);
  QString outPath(const QString& name) const { return dir_.filePath(name); }
  // Also copied to artifacts/export/ of the build tree for a person to look at.
  void keepArtifact(const QString& path) const;


  QTemporaryDir dir_;
  std::shared_ptr<VXLedraLibrary> library_;
};

// The widget as shown, into artifacts/export/ of the build tree.
void saveScreenshot(QWidget* widget, const QString& name);

// A PDF with one page per text, each of the size in points, the text near the top left;
// with markCorners also "TL" and "BR" drawn into the page's top-left and bottom-right corners.
QByteArray makePdf(const QStringList& pageTexts, const QSizeF& size = QSizeF(595, 842), bool markCorners = false);
QByteArray rotatedPdf(const QByteArray& pdf, int degrees);
// Every page with the crop box (points, PDF coordinates).
QByteArray croppedPdf(const QByteArray& pdf, const QRectF& cropBox);
QString writeFile(const QString& path, const QByteArray& data);
// Writes a file into the files folder of a library package in folder ("Source.quilldesk"),
// the only place a document JSON import reads files from; its path.
QString writeLibraryAsset(const QString& folder, const QString& name, const QByteArray& data);

struct PdfWordBox {
  QString text;
  QRectF box;  // points, top-left origin
};
struct PdfPageFacts {
  QSizeF size;
  std::vector<PdfWordBox> words;
};
// Read with poppler; empty when it cannot be read.
std::vector<PdfPageFacts> readPdf(const QString& path);
std::optional<PdfWordBox> findWord(const PdfPageFacts& page, const QString& text);

// Debian's Python, which has python3-openpyxl (a python3 first on PATH may not).
inline const QString kPython = QStringLiteral("/usr/bin/python3");

// The program's exit status and output.
struct ToolRun {
  int status = -1;
  QString out;
};
ToolRun runTool(const QString& program, const QStringList& arguments);

// The program run from the shell on the library Books.quilldesk in a temporary folder.
class ProgramRun : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  QString path(const QString& name) const { return dir_.filePath(name); }
  // The library goes in after the command's name.
  ToolRun quilldesk(QStringList arguments) {
    arguments.insert(1, "--library");
    arguments.insert(2, path("Books.quilldesk"));
    return runTool(QStringLiteral(QUILLDESK_PROGRAM), arguments);
  }
  QTemporaryDir dir_;
};

// Every sheet of the workbook as openpyxl reads it: {"sheets": [{"title", "rows", "widths"}]}.
Value readWorkbook(const QString& path);

}  // namespace qd::testing

#endif  // QUILLDESK_TESTS_EXPORT_EXPORT_TEST_SUPPORT_H_
