// Images as phones and scanners make them: very large, turned by their EXIF orientation,
// and the few bytes that would unpack to gigabytes.

#include <gtest/gtest.h>
#include <zlib.h>

#include <QBuffer>
#include <QImageWriter>
#include <QtEndian>

#include "import/ocr/image_to_pdf.h"
#include "ocr_defaults.h"
#include "pdf/smart_pdf_document.h"
#include "receipt_image.h"
#include "test_pdfs.h"

namespace qd {
namespace {

using test::Receipt;

// Encodes in memory. A failed write marks the test as failed but does not stop it, so the caller
// still gets whatever bytes were written.
QByteArray written(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
  return bytes;
}

// A JPEG with an EXIF block that says how to show it, as a phone writes a portrait photo;
// at the receipts' 300 dpi, so that its page measures what the receipt was drawn on.
QByteArray jpegWithOrientation(QImage stored, quint16 orientation) {
  // 300 dots per inch divided by 0.0254 metres per inch is about 11811.
  constexpr int kDotsPerMeterAt300Dpi = 11811;
  stored.setDotsPerMeterX(kDotsPerMeterAt300Dpi);
  stored.setDotsPerMeterY(kDotsPerMeterAt300Dpi);
  const QByteArray jpeg = written(stored, "jpeg");
  // The explicit length of 32 is needed because the block contains zero bytes; without it the
  // array would end at the first one.
  QByteArray exif("Exif\0\0MM\0*\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\0\0\0\0\0\0\0", 32);
  // The orientation is written as two big-endian bytes at offset 24, in keeping with the "MM" byte
  // order mark of the block.
  qToBigEndian(orientation, exif.data() + 16 + 8);
  QByteArray segment("\xff\xe1", 2);
  // The segment length counts its own two bytes but not the marker before them: 32 + 2 = 34,
  // stored high byte first as 0x00 0x22.
  segment.append(char((exif.size() + 2) >> 8)).append(char((exif.size() + 2) & 0xff)).append(exif);
  // The first two bytes of a JPEG are its start marker. The segment goes directly behind them, and
  // the rest of the file follows unchanged.
  return jpeg.left(2) + segment + jpeg.mid(2);
}

std::optional<int> pageRotation(const QByteArray& pdf) {
  std::unique_ptr<SmartPDFDocument> document = SmartPDFDocument::fromData(pdf);
  // A PDF that does not open or has no page gives nullopt, so it cannot pass for a page with
  // rotation 0.
  if (!document || document->pageCount() < 1) return std::nullopt;
  return document->page(0)->pdfPage().rotation();
}

TEST(ImageIntake, APortraitPhotoIsShownUprightWithItsJpegBytesAndWordsInPlace) {
  auto german = test::germanRecognition();
  const Receipt receipt = test::drawReceipt(test::germanReceiptLines());
  // Orientation 6: the pixels lie a quarter turn counter-clockwise, shown turned clockwise.
  const QByteArray photo = jpegWithOrientation(receipt.image.transformed(QTransform().rotate(-90)), 6);
  std::optional<QByteArray> pdf = convertToPDF(photo, QStringLiteral("image/jpeg"));
  ASSERT_TRUE(pdf);
  // The pixels stay as stored, so the page's own rotation has to turn them upright.
  EXPECT_EQ(pageRotation(*pdf), 90);
  EXPECT_TRUE(pdf->contains(photo)) << "the JPEG file is embedded as it is";
  std::vector<std::vector<test::BboxWord>> pages = test::pdftotextWords(*pdf);
  ASSERT_EQ(pages.size(), 1u);
  for (const QString& text : {QStringLiteral("Müller"), QStringLiteral("Straße")}) {
    const QRectF drawn = test::drawnWord(receipt, text).box;
    bool found = false;
    for (const test::BboxWord& word : pages[0]) {
      if (word.text != text) continue;
      found = true;
      // The boxes are compared with those of the upright receipt, so the text layer must follow
      // the turned page. A difference of up to 2 is accepted for the left and top edges.
      EXPECT_NEAR(word.box.left(), drawn.left(), 2) << text.toStdString();
      EXPECT_NEAR(word.box.top(), drawn.top(), 2) << text.toStdString();
    }
    // Without this check a word missing from the layer would pass, as the loop would then compare
    // nothing.
    EXPECT_TRUE(found) << text.toStdString();
  }
}

TEST(ImageIntake, AMirroredOrientationIsTurnedInThePixels) {
  auto german = test::germanRecognition();
  const Receipt receipt = test::drawReceipt(test::germanReceiptLines());
  // Orientation 2: mirrored left to right; a page turn cannot undo that.
  std::optional<QByteArray> pdf =
      convertToPDF(jpegWithOrientation(receipt.image.mirrored(true, false), 2), QStringLiteral("image/jpeg"));
  ASSERT_TRUE(pdf);
  // With no page rotation, a readable "Müller" means the mirroring was undone in the image before
  // recognition.
  EXPECT_EQ(pageRotation(*pdf), 0);
  EXPECT_TRUE(QString::fromUtf8(test::runOnPdf(*pdf, QStringLiteral("pdftotext"), {"{}", "-"})).contains("Müller"));
}

TEST(ImageIntake, AnA4PageScannedAt600DpiIsImportedAndRead) {
  constexpr int kDotsPerMeterAt600Dpi = 23622;
  Receipt receipt = test::drawReceipt({QStringLiteral("Rechnung 4711"), QStringLiteral("Summe 119,00 EUR")},
                                      {test::kA4Width, test::kA4Height});
  // 4960 x 7016 pixels are A4 at 600 dpi: 210 mm / 25.4 * 600 is about 4960. The density set below
  // makes that size known to the importer.
  QImage page = receipt.image.scaled(4960, 7016).convertToFormat(QImage::Format_RGB32);
  page.setDotsPerMeterX(kDotsPerMeterAt600Dpi);
  page.setDotsPerMeterY(kDotsPerMeterAt600Dpi);
  QString failure;
  std::optional<QByteArray> pdf = convertToPDF(written(page, "png"), QStringLiteral("image/png"), nullptr, &failure);
  ASSERT_TRUE(pdf) << failure.toStdString();
  const QString text = QString::fromUtf8(test::runOnPdf(*pdf, QStringLiteral("pdftotext"), {"{}", "-"}));
  EXPECT_TRUE(text.contains(QStringLiteral("Rechnung 4711"))) << text.toStdString();
  const QByteArray info = test::runOnPdf(*pdf, QStringLiteral("pdfinfo"), {"{}"});
  // The page size must come from the density: 4960 / 600 * 72 is about 595 points, the width of
  // A4.
  EXPECT_TRUE(info.contains("(A4)")) << info.toStdString();
}

// A PNG chunk: length, type, data and the CRC of type and data.
QByteArray chunk(const char* type, const QByteArray& data) {
  QByteArray bytes(4, '\0');
  qToBigEndian(quint32(data.size()), bytes.data());
  // The length of 4 takes the type without its terminating zero, which must not enter the chunk or
  // its checksum.
  const QByteArray body = QByteArray(type, 4) + data;
  QByteArray crc(4, '\0');
  qToBigEndian(quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), body.size())), crc.data());
  return bytes + body + crc;
}

// A PNG that promises 30 000 x 30 000 pixels: 3.6 GB once decoded.
QByteArray pngClaiming(quint32 width, quint32 height) {
  // Width and height are written over the first eight bytes, four each and big-endian. The length
  // is given because the literal contains zeros.
  QByteArray header("\0\0\0\0\0\0\0\0\x08\x02\0\0\0", 13);
  qToBigEndian(width, header.data());
  qToBigEndian(height, header.data() + 4);
  return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", QByteArray(64, '\0')) +
         chunk("IEND", {});
}

TEST(ImageIntake, AnImageThatWouldUnpackToGigabytesIsRefusedWithItsReason) {
  QString failure;
  EXPECT_FALSE(convertToPDF(pngClaiming(30000, 30000), QStringLiteral("image/png"), nullptr, &failure));
  // The message repeats the size claimed in the header, so the refusal is for the size and not for
  // unreadable pixel data.
  EXPECT_EQ(failure, QStringLiteral("The image is too large to import (30000 × 30000 pixels)."));
}

TEST(ImageIntake, ADamagedPdfThatCannotBeWrittenAgainStaysAsItCame) {
  // The catalog points to object 3, but only two objects are given, so the page tree cannot be
  // found. The caller gets the same bytes back instead of nothing.
  const QByteArray damaged =
      test::rawPdf({"<< /Type /Catalog /Pages 3 0 R >>", "<< /Type /Page /MediaBox [0 0 595 842] >>"});
  EXPECT_EQ(convertToPDF(damaged, QStringLiteral("application/pdf")), damaged);
}

}  // namespace
}  // namespace qd
