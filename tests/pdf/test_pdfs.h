// PDFs made by the tests, and independent readers for what the engine writes.

#ifndef QUILLDESK_TESTS_PDF_TEST_PDFS_H_
#define QUILLDESK_TESTS_PDF_TEST_PDFS_H_

#include "platform/kit/log.h"

#include <QByteArray>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QPDF;

namespace qd::test {

constexpr double kA4Width = 595, kA4Height = 842;

// Where the tests draw: 12 pt DejaVu Sans, lines from the top at these positions.
constexpr double kTextLeft = 56, kFirstBaseline = 80, kLineSpacing = 20, kFontSize = 12;

// A PDF drawn with QPdfWriter: one page per entry, one text line per string.
QByteArray textPdf(const std::vector<QStringList>& pages, QSizeF pageSize = {kA4Width, kA4Height});

// A PDF written byte by byte: objects 1...n as given, a correct cross-reference table,
// object 1 the catalog. For structures no PDF writer would produce.
QByteArray rawPdf(const std::vector<QByteArray>& objects);

// Left edge and width of each word of a line as the font lays them out.
struct LaidOutWord {
  QString text;
  double left = 0, width = 0;
};
// A stream object: the dictionary's entries (without << >>) and the data, with its /Length.
QByteArray streamObject(const QByteArray& entries, const QByteArray& data);
// The zlib data of the bytes (FlateDecode).
QByteArray flate(const QByteArray& data);
// One A4 page (object 3) whose own resources name images[i] as /Im<i>, object 4 + i; the
// extra objects follow them. The page draws nothing.
QByteArray imagesPdf(const std::vector<QByteArray>& images, const std::vector<QByteArray>& extras = {});

std::vector<LaidOutWord> layOutLine(const QString& line);

// The PDF after an edit made with qpdf directly (not through the engine).
QByteArray editedWithQpdf(const QByteArray& pdf, const std::function<void(QPDF&)>& edit);

// Runs a tool of poppler-utils or qpdf on the PDF (written to a temporary file, whose path
// replaces "{}" in the arguments); its standard output, and its exit code in *exitCode.
QByteArray runOnPdf(const QByteArray& pdf, const QString& program, QStringList arguments, int* exitCode = nullptr);

// The words pdftotext -bbox reads on each page, in its display space.
struct BboxWord {
  QString text;
  QRectF box;  // xMin, yMin, width, height
};
std::vector<std::vector<BboxWord>> pdftotextWords(const QByteArray& pdf);

// Collects the log lines while it lives.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  bool contains(int level, const QString& messagePart) const;
  int count(int level) const;
  // The lines of the level, in the order they came.
  std::vector<LogLine> linesOf(int level) const;

 private:
  int handler_;
  std::shared_ptr<std::vector<LogLine>> lines_;
};

}  // namespace qd::test

#endif  // QUILLDESK_TESTS_PDF_TEST_PDFS_H_
