/*
 * Builds the PDFs that the tests read and offers independent ways to look at the results.
 * `textPdf` draws real text with Qt, while `rawPdf` joins objects byte by byte for cases that a
 * normal writer would not produce, with `streamObject`, `flate` and `imagesPdf` on top of it.
 * `layOutLine` predicts where drawn words lie, and `pdftotextWords` tells where another program
 * finds them. `runOnPdf` passes bytes to a command-line tool, and `LogCapture` collects log lines
 * for as long as it lives.
 */
#include "test_pdfs.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <QBuffer>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QMutex>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace qd::test {

namespace {

QFont testFont() {
  // Static, so the font is registered once per process. If the file can't be loaded, the family
  // list is empty and the plain name is used instead.
  static const int id = QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  QFont font(QFontDatabase::applicationFontFamilies(id).value(0, QStringLiteral("DejaVu Sans")));
  font.setPointSizeF(kFontSize);
  // Without kerning, letters keep their advance whatever stands next to them, so `layOutLine` can
  // measure the start of a line and each word separately.
  font.setKerning(false);
  return font;
}

}  // namespace

QByteArray textPdf(const std::vector<QStringList>& pages, QSizeF pageSize) {
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  writer.setResolution(72);  // one unit a point
  writer.setPageLayout(QPageLayout(QPageSize(pageSize, QPageSize::Point, QString(), QPageSize::ExactMatch),
                                   QPageLayout::Portrait, QMarginsF()));
  writer.setCreator(QString());
  QPainter painter(&writer);
  painter.setFont(testFont());
  for (size_t p = 0; p < pages.size(); ++p) {
    // The writer begins with a page already open; a new one before the first text would leave an
    // empty page in front.
    if (p > 0) writer.newPage();
    for (int line = 0; line < pages[p].size(); ++line) {
      painter.drawText(QPointF(kTextLeft, kFirstBaseline + line * kLineSpacing), pages[p][line]);
    }
  }
  // The closing parts of the PDF are written when painting ends, so `data` is complete only after
  // this call.
  painter.end();
  return data;
}

// Objects are numbered from 1 in list order, and the trailer names object 1 as the root, so the
// catalog must come first.
QByteArray rawPdf(const std::vector<QByteArray>& objects) {
  QByteArray pdf = "%PDF-1.4\n";
  std::vector<qsizetype> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    // Taken before the object is appended: the first one starts at 9, right behind the header
    // line, and its table entry begins with 0000000009.
    offsets.push_back(pdf.size());
    pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  qsizetype xref = pdf.size();
  // The extra entry is the free object 0 that every table starts with; /Size counts it too.
  // Entries must be exactly 20 bytes, which is why each has a space before its line break.
  pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (qsizetype offset : offsets) pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
  pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         QByteArray::number(xref) + "\n%%EOF\n";
  return pdf;
}

QByteArray streamObject(const QByteArray& entries, const QByteArray& data) {
  // /Length counts the data alone; the line break before "endstream" is not part of it.
  return "<< " + entries + " /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// `qCompress` puts four bytes with the uncompressed length in front of the zlib stream.
// /FlateDecode expects the bare stream, so they are cut off.
QByteArray flate(const QByteArray& data) { return qCompress(data, 9).mid(4); }

// The catalog, page tree and page take the numbers 1 to 3, so /Im0 is object 4. Extras follow the
// images: with two images the first extra is object 6, and an image that refers to it must use
// that number. The page only lists the images as resources and has no content that draws them.
QByteArray imagesPdf(const std::vector<QByteArray>& images, const std::vector<QByteArray>& extras) {
  QByteArray names;
  for (size_t i = 0; i < images.size(); ++i)
    names += " /Im" + QByteArray::number(i) + " " + QByteArray::number(4 + i) + " 0 R";
  std::vector<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /XObject <<" +
                                      names + " >> >> >>"};
  objects.insert(objects.end(), images.begin(), images.end());
  objects.insert(objects.end(), extras.begin(), extras.end());
  return rawPdf(objects);
}

std::vector<LaidOutWord> layOutLine(const QString& line) {
  QFontMetricsF metrics(testFont());
  // The writer draws at 72 dpi, the metrics are for the screen's resolution.
  double toPoints = 72.0 / metrics.fontDpi();
  std::vector<LaidOutWord> words;
  qsizetype start = 0;
  for (const QString& word : line.split(' ')) {
    // Measures the whole line up to the word, spaces included. For "one two" the second word has
    // `start` 4, so its left edge is the text margin plus the width of "one ".
    double left = kTextLeft + metrics.horizontalAdvance(line.left(start)) * toPoints;
    words.push_back({word, left, metrics.horizontalAdvance(word) * toPoints});
    start += word.size() + 1;
  }
  return words;
}

QByteArray editedWithQpdf(const QByteArray& pdf, const std::function<void(QPDF&)>& edit) {
  QPDF qpdf;
  qpdf.processMemoryFile("test", pdf.constData(), static_cast<size_t>(pdf.size()));
  // The edit works on the open object tree, and qpdf may still read from `pdf` until the writer is
  // done.
  edit(qpdf);
  QPDFWriter writer(qpdf);
  writer.setOutputMemory();
  writer.write();
  auto buffer = writer.getBufferSharedPointer();
  // Copies the bytes, because the buffer is freed when this function returns.
  return QByteArray(reinterpret_cast<const char*>(buffer->getBuffer()), static_cast<qsizetype>(buffer->getSize()));
}

QByteArray runOnPdf(const QByteArray& pdf, const QString& program, QStringList arguments, int* exitCode) {
  QTemporaryDir dir;
  QString path = dir.filePath(QStringLiteral("input.pdf"));
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  file.write(pdf);
  file.close();
  // The path is only known here, so callers write "{}" where the input file belongs, also inside a
  // longer argument.
  for (QString& argument : arguments) argument.replace(QStringLiteral("{}"), path);
  QProcess process;
  process.start(program, arguments);
  process.waitForFinished(60000);
  // Only callers that ask get the exit code. The returned bytes are standard output alone, without
  // messages from standard error.
  if (exitCode) *exitCode = process.exitCode();
  return process.readAllStandardOutput();
}

std::vector<std::vector<BboxWord>> pdftotextWords(const QByteArray& pdf) {
  QByteArray xml = runOnPdf(pdf, QStringLiteral("pdftotext"), {"-bbox", "{}", "-"});
  std::vector<std::vector<BboxWord>> pages;
  QXmlStreamReader reader(xml);
  while (!reader.atEnd()) {
    reader.readNext();
    if (!reader.isStartElement()) continue;
    if (reader.name() == u"page") pages.emplace_back();
    // A word is added to the page opened last; one before the first page element would have no
    // list to go to.
    if (reader.name() != u"word" || pages.empty()) continue;
    auto number = [&](const char* name) { return reader.attributes().value(QLatin1String(name)).toDouble(); };
    QRectF box(QPointF(number("xMin"), number("yMin")), QPointF(number("xMax"), number("yMax")));
    // `readElementText` moves the reader to the end of the element, where the attributes are gone.
    // The box is therefore worked out before it.
    pages.back().push_back({reader.readElementText(), box});
  }
  return pages;
}

LogCapture::LogCapture() : lines_(std::make_shared<std::vector<LogLine>>()) {
  static QMutex mutex;
  // The handler holds its own share of the list and not `this`, so the list stays valid for as
  // long as the handler exists.
  auto lines = lines_;
  handler_ = LumoLog::shared().addHandler([lines](const LogLine& line) {
    // Log lines can come from several threads, and appending to a vector from two at once would
    // corrupt it.
    QMutexLocker lock(&mutex);
    lines->push_back(line);
  });
}

// Without this every later log line would still be collected, and handlers would pile up from test
// to test.
LogCapture::~LogCapture() { LumoLog::shared().removeHandler(handler_); }

bool LogCapture::contains(int level, const QString& messagePart) const {
  for (const LogLine& line : *lines_) {
    if (line.level == level && line.message.contains(messagePart)) return true;
  }
  return false;
}

int LogCapture::count(int level) const {
  int n = 0;
  // The comparison adds 1 for a match and 0 otherwise; only the exact level counts, not more
  // severe ones.
  for (const LogLine& line : *lines_) n += line.level == level;
  return n;
}

std::vector<LogLine> LogCapture::linesOf(int level) const {
  std::vector<LogLine> found;
  for (const LogLine& line : *lines_) {
    if (line.level == level) found.push_back(line);
  }
  return found;
}

}  // namespace qd::test
