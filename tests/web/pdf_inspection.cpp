/*
 * Hands PDF bytes to command-line programs through a temporary file and turns their output into
 * words, a title or a picture. pdfText() builds on pdfWords(), while the title and the picture
 * each come from a program of their own. The temporary file lives as long as the object from
 * pdfFile(), so callers keep that object in a local while the program runs.
 */
#include "pdf_inspection.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace qd::test {

namespace {

QString run(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  // A program that does not start or takes over a minute fails the test without stopping it; the
  // caller goes on with whatever output there is.
  EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
  return QString::fromUtf8(process.readAllStandardOutput());
}

// The PDF in a file of its own for the tools; removed with the returned object.
std::unique_ptr<QTemporaryFile> pdfFile(const QByteArray& pdf) {
  auto file = std::make_unique<QTemporaryFile>();
  EXPECT_TRUE(file->open());
  file->write(pdf);
  // The program opens the file by name and would miss bytes still held in the write buffer.
  file->flush();
  return file;
}

}  // namespace

std::vector<PdfWord> pdfWords(const QByteArray& pdf) {
  const auto file = pdfFile(pdf);
  QXmlStreamReader xml(run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file->fileName(), QStringLiteral("-")}));
  std::vector<PdfWord> words;
  // Each page element adds one before its words are read, so the first page is 0.
  int page = -1;
  while (!xml.atEnd()) {
    // Empty or malformed output puts the reader into an error state, in which atEnd() is true; the
    // words found until then are returned.
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    if (xml.name() == QLatin1String("page")) ++page;
    if (xml.name() != QLatin1String("word")) continue;
    PdfWord word;
    word.x = xml.attributes().value(QLatin1String("xMin")).toDouble();
    word.y = xml.attributes().value(QLatin1String("yMin")).toDouble();
    word.page = page;
    // This moves the reader on to the closing tag, so the attributes have to be read before it.
    word.text = xml.readElementText();
    words.push_back(word);
  }
  return words;
}

QString pdfText(const QByteArray& pdf) {
  QStringList texts;
  for (const PdfWord& word : pdfWords(pdf)) texts.append(word.text);
  return texts.join(QLatin1Char(' '));
}

QString pdfTitle(const QByteArray& pdf) {
  const auto file = pdfFile(pdf);
  const QString info = run(QStringLiteral("pdfinfo"), {file->fileName()});
  // With the multiline option, ^ and $ match at each line of the output instead of only at its
  // ends.
  const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("^Title:\\s*(.*)$"),
                                                           QRegularExpression::MultilineOption).match(info);
  return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

QImage pdfFirstPageImage(const QByteArray& pdf) {
  const auto file = pdfFile(pdf);
  QTemporaryDir dir;
  const QString stem = dir.filePath(QStringLiteral("page"));
  // With -singlefile the program adds just ".png" to the stem, without a page number.
  run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("50"),
                                   QStringLiteral("-singlefile"), QStringLiteral("-f"), QStringLiteral("1"),
                                   file->fileName(), stem});
  return QImage(stem + QStringLiteral(".png"));
}

int redPixels(const QImage& image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // The limits leave room for small colour shifts: 250, 10, 10 counts, while a half-blended
      // 255, 128, 128 does not.
      if (c.red() > 200 && c.green() < 60 && c.blue() < 60) ++count;
    }
  return count;
}

}  // namespace qd::test
