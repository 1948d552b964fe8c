/*
 * Builds the inputs and records the output that tests of the script bridge need. Scripts are
 * compressed with zlib and written as files into a temporary folder. Log lines are collected by a
 * handler registered with the process-wide log for the lifetime of a LogCapture, in a
 * mutex-guarded list that the handler co-owns. PDFs are assembled byte by byte, with the object
 * offsets noted on the way for the cross-reference table.
 */
#include "script_test_support.h"

#include "platform/kit/log.h"

#include <QDir>
#include <QFile>

#include <zlib.h>

#include <gtest/gtest.h>

namespace qd::test {

QByteArray gzipped(const QByteArray& bytes) {
  z_stream stream{};
  // 15 window bits plus 16: a gzip header and trailer.
  EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // The bound is asked for after deflateInit2, as it depends on the stream's settings. With this
  // much room one deflate call with Z_FINISH completes the stream, so no loop is needed.
  QByteArray out(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(bytes.size())) + 32), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  out.resize(static_cast<qsizetype>(stream.total_out));
  deflateEnd(&stream);
  return out;
}

ScriptFolder::ScriptFolder() { EXPECT_TRUE(dir_.isValid()); }

void ScriptFolder::add(const QString& name, const QByteArray& source) const { addRaw(name, gzipped(source)); }

// A failed ASSERT leaves only this function; the calling test runs on.
void ScriptFolder::addRaw(const QString& name, const QByteArray& bytes) const {
  QFile file(dir_.filePath(name + ".bin"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_EQ(file.write(bytes), bytes.size());
}

void ScriptFolder::remove(const QString& name) const { ASSERT_TRUE(QFile::remove(dir_.filePath(name + ".bin"))); }

LogCapture::LogCapture() {
  // The handler holds its own reference to the shared state, not to this object, so a call still
  // running on another thread keeps the list and mutex alive.
  handler_ = LumoLog::shared().addHandler([shared = shared_](const LogLine& line) {
    std::lock_guard lock(shared->mutex);
    shared->lines.push_back({line.level, QString::fromUtf8(line.file), QString::fromUtf8(line.function),
                             line.message, line.line, line.context});
  });
}

LogCapture::~LogCapture() { LumoLog::shared().removeHandler(handler_); }

std::vector<LogCapture::Line> LogCapture::lines() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->lines;
}

std::vector<LogCapture::Line> LogCapture::startingWith(const QString& prefix) const {
  std::vector<Line> found;
  // Searches a copy, so the lock is not held during the comparisons.
  for (const Line& line : lines()) {
    if (line.message.startsWith(prefix)) found.push_back(line);
  }
  return found;
}

QByteArray textPdf(const std::vector<QStringList>& pages) {
  // Objects: 1 catalog, 2 page tree, 3 font, then a page and its content per page.
  std::vector<QByteArray> objects{"", "", "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
  QByteArray kids;
  for (const QStringList& lines : pages) {
    QByteArray content = "BT /F1 12 Tf 56 780 Td 14 TL";
    for (const QString& line : lines) {
      // Backslashes go first; otherwise those added before the parentheses would be doubled.
      QByteArray escaped = line.toLatin1().replace('\\', "\\\\").replace('(', "\\(").replace(')', "\\)");
      content += " (" + escaped + ") Tj T*";
    }
    content += " ET";
    // Object numbers start at 1. The first page finds three objects and becomes 4 with its content
    // as 5; the second becomes 6 and 7.
    const int pageObject = static_cast<int>(objects.size()) + 1;
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 3 0 R >> >> "
                      "/Contents " + QByteArray::number(pageObject + 1) + " 0 R >>");
    objects.push_back("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content +
                      "\nendstream");
    kids += QByteArray::number(pageObject) + " 0 R ";
  }
  // Filled in last, since the page list is known only now; the slots were reserved to keep numbers
  // 1 and 2.
  objects[0] = "<< /Type /Catalog /Pages 2 0 R >>";
  objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages.size()) + " >>";

  QByteArray pdf = "%PDF-1.4\n";
  std::vector<qsizetype> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += QByteArray::number(static_cast<int>(i) + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const qsizetype xref = pdf.size();
  pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
  // Each entry must be exactly 20 bytes, hence the ten padded digits and the space before the
  // newline.
  for (qsizetype offset : offsets) pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
  pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         QByteArray::number(xref) + "\n%%EOF\n";
  return pdf;
}

}  // namespace qd::test
