// Images and scans to searchable PDFs, read back with pdftotext and rendered with poppler.

#include "import/ocr/image_to_pdf.h"
#include "ocr_defaults.h"
#include "pdf/smart_pdf_document.h"
#include "receipt_image.h"
#include "test_pdfs.h"

#include <QBuffer>
#include <QDir>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <leptonica/allheaders.h>

namespace qd {
namespace {

using test::Receipt;

// 300 dots per inch divided by 0.0254 metres per inch, rounded.
constexpr int kDotsPerMeterAt300Dpi = 11811;

QByteArray encoded(const std::vector<QImage>& frames, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  // Each frame is taken by value, so setting the density leaves the caller's image as it was.
  for (QImage frame : frames) {
    frame.setDotsPerMeterX(kDotsPerMeterAt300Dpi);
    frame.setDotsPerMeterY(kDotsPerMeterAt300Dpi);
    EXPECT_TRUE(writer.write(frame)) << writer.errorString().toStdString();
  }
  return bytes;
}

// Qt writes one frame per TIFF file; leptonica appends pages.
QByteArray multiPageTiff(const std::vector<QImage>& frames) {
  QTemporaryDir dir;
  QByteArray path = dir.filePath(QStringLiteral("scan.tif")).toLocal8Bit();
  for (size_t i = 0; i < frames.size(); ++i) {
    // One byte per pixel matches the 8-bit depth of the leptonica image, so row[x] can be copied
    // directly as the gray value.
    QImage gray = frames[i].convertToFormat(QImage::Format_Grayscale8);
    PIX* pix = pixCreate(gray.width(), gray.height(), 8);
    for (int y = 0; y < gray.height(); ++y) {
      const uchar* row = gray.constScanLine(y);
      for (int x = 0; x < gray.width(); ++x) pixSetPixel(pix, x, y, row[x]);
    }
    pixSetResolution(pix, 300, 300);
    // Mode "w" starts the file with the first frame and "a" appends the later ones. Leptonica
    // returns 0 on success.
    EXPECT_EQ(pixWriteTiff(path.constData(), pix, IFF_TIFF_ZIP, i == 0 ? "w" : "a"), 0);
    // Leptonica images are not freed by themselves, so each frame's image is released before the
    // next is made.
    pixDestroy(&pix);
  }
  QFile file(QString::fromLocal8Bit(path));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  // The bytes are read before the temporary directory goes out of scope and takes the file with
  // it.
  return file.readAll();
}

// The images the PDF embeds, as pdfimages writes them out.
std::vector<QImage> embeddedImages(const QByteArray& pdf) {
  QTemporaryDir dir;
  test::runOnPdf(pdf, QStringLiteral("pdfimages"), {"-png", "{}", dir.filePath(QStringLiteral("image"))});
  std::vector<QImage> images;
  // Sorting by name keeps the images in the order in which pdfimages numbered them.
  for (const QString& name : QDir(dir.path()).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name)) {
    images.push_back(QImage(dir.filePath(name)));
  }
  return images;
}

QString pageText(const QByteArray& pdf, int page) {
  QString number = QString::number(page);
  // The same number as first and last page limits the output to that page. Pages count from 1
  // here, unlike the index in page(0). The final "-" sends the text to standard output.
  return QString::fromUtf8(test::runOnPdf(pdf, QStringLiteral("pdftotext"), {"-f", number, "-l", number, "{}", "-"}));
}

int pageCount(const QByteArray& pdf) {
  std::unique_ptr<SmartPDFDocument> document = SmartPDFDocument::fromData(pdf);
  // A PDF that does not open gives -1, which no expected page count can match.
  return document ? document->pageCount() : -1;
}

// Every word of the texts where it was drawn (repeated words at one of their places), and
// each as often as it was drawn: a layer is never written twice.
void expectWordsWhereDrawn(const QByteArray& pdf, const Receipt& receipt, const QStringList& texts) {
  std::vector<std::vector<test::BboxWord>> pages = test::pdftotextWords(pdf);
  // A failed ASSERT leaves only this helper; the calling test goes on. Only the first page is
  // compared below.
  ASSERT_FALSE(pages.empty());
  for (const QString& text : texts) {
    std::vector<QRectF> drawn;
    for (const test::DrawnWord& word : receipt.words) {
      if (word.text == text) drawn.push_back(word.box);
    }
    size_t seen = 0;
    for (const test::BboxWord& word : pages[0]) {
      if (word.text != text) continue;
      ++seen;
      auto distance = [&](const QRectF& box) {
        // The distance is the largest difference among the four edges. A box that is off by 1 on
        // the left and by 3 on the right has distance 3 and fails the limit of 2.
        return std::max({std::abs(word.box.left() - box.left()), std::abs(word.box.top() - box.top()),
                         std::abs(word.box.right() - box.right()), std::abs(word.box.bottom() - box.bottom())});
      };
      // The start value is far above the limit, so a word that was found but never drawn fails the
      // check below.
      double nearest = 1e9;
      for (const QRectF& box : drawn) nearest = std::min(nearest, distance(box));
      EXPECT_LE(nearest, 2) << text.toStdString();
    }
    // Position alone would accept a second copy of the layer, since its words lie in the right
    // places too. The count catches that: a word drawn once and found twice fails.
    EXPECT_EQ(seen, drawn.size()) << text.toStdString();
  }
}

QImage rendered(const QByteArray& pdf, QSize size) {
  // The PDF must open and have at least one page, as the result is used directly.
  return SmartPDFDocument::fromData(pdf)->page(0)->pdfPage().render(size.width(), size.height());
}

TEST(ImageToPDF, JpegReceiptBecomesASearchablePage) {
  auto german = test::germanRecognition();
  Receipt receipt = test::drawReceipt(test::germanReceiptLines());
  QByteArray jpeg = encoded({receipt.image}, "jpeg");
  std::optional<QByteArray> pdf = convertToPDF(jpeg, QStringLiteral("image/jpeg"));
  ASSERT_TRUE(pdf);
  EXPECT_EQ(pageCount(*pdf), 1);
  QString text = pageText(*pdf, 1);
  for (const char* word : {"Müller", "12,50 €", "Straße"}) EXPECT_TRUE(text.contains(word)) << text.toStdString();
  expectWordsWhereDrawn(*pdf, receipt, {"Müller", "Straße", "12,50", "€"});
  EXPECT_TRUE(pdf->contains(jpeg)) << "the JPEG file is embedded as it is";

  // The same page without a layer renders alike, pixel for pixel.
  std::shared_ptr<SmartPDFPage> bare = SmartPDFPage::fromImage(SmartImage(receipt.image, receipt.pointSize), jpeg);
  // Builds a one-page PDF from the same JPEG without recognition, as the reference for rendering.
  // value() throws if the document could not be written.
  QByteArray withoutLayer = [&] {
    std::shared_ptr<PdfDocument> document = PdfDocument::create();
    document->insertCopyOfPage(bare->pdfPage(), 0);
    return document->write().value();
  }();
  // Both are rendered at the same size, so a visible trace of the text layer would show as a
  // differing pixel.
  EXPECT_EQ(rendered(*pdf, receipt.image.size()), rendered(withoutLayer, receipt.image.size()));
}

TEST(ImageToPDF, PngIsPutInWithoutLoss) {
  Receipt receipt = test::drawReceipt({QStringLiteral("Quittung 42")});
  std::optional<QByteArray> pdf = convertToPDF(encoded({receipt.image}, "png"), QStringLiteral("image/png"));
  ASSERT_TRUE(pdf);
  EXPECT_TRUE(pageText(*pdf, 1).contains("Quittung 42"));
  std::vector<QImage> images = embeddedImages(*pdf);
  ASSERT_EQ(images.size(), 1u);
  // The image read back is brought to 8-bit gray before the comparison, so that a different pixel
  // format in the PNG from pdfimages does not count as a loss.
  EXPECT_EQ(images[0].convertToFormat(QImage::Format_Grayscale8), receipt.image);
}

std::vector<QImage> numberedScans(int count) {
  std::vector<QImage> frames;
  // Numbers start at 1 to match the page numbers of pdftotext. The words "von 5" are fixed,
  // whatever the count.
  for (int i = 1; i <= count; ++i) frames.push_back(test::drawReceipt({QStringLiteral("Seite %1 von 5").arg(i)}).image);
  return frames;
}

void expectLayersOnTheFirstThreeOfFive(const QByteArray& pdf) {
  ASSERT_EQ(pageCount(pdf), 5);
  for (int page = 1; page <= 5; ++page) {
    QString text = pageText(pdf, page);
    // The limit is the importer's own constant. With a value of 3, pages 1 to 3 must carry their
    // number and pages 4 and 5 must have no text.
    if (page <= kRecognisedPagesAtMost) {
      EXPECT_TRUE(text.contains(QStringLiteral("Seite %1").arg(page))) << page << text.toStdString();
    } else {
      // pdftotext ends a page with a form feed even when it has no text, so the white space is
      // trimmed first.
      EXPECT_TRUE(text.trimmed().isEmpty()) << page << text.toStdString();
    }
  }
}

TEST(ImageToPDF, MultiPageTiffKeepsEveryPageAndRecognisesTheFirstThree) {
  ConversionProgress progress;
  std::optional<QByteArray> pdf = convertToPDF(multiPageTiff(numberedScans(5)), QStringLiteral("image/tiff"), &progress);
  ASSERT_TRUE(pdf);
  expectLayersOnTheFirstThreeOfFive(*pdf);
  // Progress stops short of the total: the five pages stand for 500 units, and the three
  // recognised ones complete 300.
  EXPECT_EQ(progress.completedUnitCount, 300);
  EXPECT_EQ(progress.totalUnitCount, 500);
}

// A scanned PDF: pages that are pictures, as a scanner writes them.
QByteArray scannedPdf(const std::vector<QImage>& frames, int rotate = 0) {
  std::shared_ptr<PdfDocument> document = PdfDocument::create();
  for (const QImage& frame : frames) {
    // Converts pixels at 300 dpi to points: an image 1200 pixels wide gives a page of 1200 * 72 /
    // 300 = 288 points.
    std::shared_ptr<SmartPDFPage> page = SmartPDFPage::fromImage(SmartImage(frame, QSizeF(frame.size()) * 72 / 300));
    // Inserting at the current page count appends, which keeps the order of the frames.
    PdfPage copy = document->insertCopyOfPage(page->pdfPage(), document->pageCount());
    // The rotation is set on the copy inside the new document, the one that is written out.
    copy.setRotation(rotate);
  }
  return document->write().value();
}

TEST(ImageToPDF, ScannedPdfKeepsEveryPageAndRecognisesTheFirstThree) {
  ConversionProgress progress;
  std::optional<QByteArray> pdf = convertToPDF(scannedPdf(numberedScans(5)), QStringLiteral("application/pdf"), &progress);
  ASSERT_TRUE(pdf);
  // The same rule holds for a PDF as for a TIFF: pages past the limit are kept, but get no text.
  expectLayersOnTheFirstThreeOfFive(*pdf);
  EXPECT_EQ(progress.completedUnitCount, 300);
}

TEST(ImageToPDF, ScanShownTurnedKeepsTheLayerWhereTheWordsAreShown) {
  auto german = test::germanRecognition();
  Receipt receipt = test::drawReceipt(test::germanReceiptLines());
  // Stored sideways, shown upright: the page's rotation of 90 degrees turns it back.
  QImage sideways = receipt.image.transformed(QTransform().rotate(-90));
  std::optional<QByteArray> pdf = convertToPDF(scannedPdf({sideways}, 90), QStringLiteral("application/pdf"));
  ASSERT_TRUE(pdf);
  // The words are compared with the upright receipt, so the layer has to allow for the page's
  // rotation and not follow the stored pixels.
  expectWordsWhereDrawn(*pdf, receipt, {"Müller", "Straße"});
}

TEST(ImageToPDF, PdfThatCannotBeOpenedKeepsItsBytes) {
  QTemporaryDir dir;
  QString plain = dir.filePath("plain.pdf"), locked = dir.filePath("locked.pdf");
  QFile file(plain);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(scannedPdf(numberedScans(1)));
  // Closing flushes the data, so that qpdf, a separate process, finds the complete file.
  file.close();
  // Opening the result requires the user password "user". The exit code must be 0; a qpdf that
  // cannot be started gives a negative value and ends the test here.
  ASSERT_EQ(QProcess::execute("qpdf", {"--encrypt", "user", "owner", "256", "--", plain, locked}), 0);
  QFile encryptedFile(locked);
  ASSERT_TRUE(encryptedFile.open(QIODevice::ReadOnly));
  QByteArray encrypted = encryptedFile.readAll();
  const QByteArray broken = "%PDF-1.4\nnot a PDF at all";
  for (const QByteArray& bytes : {encrypted, broken}) {
    // A new capture for each input makes sure that each of the two logs its own warning.
    test::LogCapture log;
    EXPECT_EQ(convertToPDF(bytes, QStringLiteral("application/pdf")), bytes);
    EXPECT_TRUE(log.contains(kLogWarning, "kept as it is"));
  }
  // A caller that names the item says it instead: the log keeps the line below warnings.
  test::LogCapture log;
  QString notice;
  // Passing a notice pointer changes where the message goes, not the result: the bytes still come
  // back unchanged.
  EXPECT_EQ(convertToPDF(broken, QStringLiteral("application/pdf"), nullptr, nullptr, &notice), broken);
  EXPECT_EQ(notice, QStringLiteral("PDF cannot be opened; it is kept as it is, without recognised text"));
  EXPECT_FALSE(log.contains(kLogWarning, "kept as it is"));
}

TEST(ImageToPDF, WhatIsNoImageOrPdfGivesNothing) {
  // A valid PNG, so the cases with an unknown and an empty type can fail only because of the type.
  // The last case is the reverse, a known type with broken bytes.
  QByteArray png = encoded({test::drawReceipt({"x"}).image}, "png");
  struct Case {
    QByteArray bytes;
    QString uti;
  } cases[] = {
      {"Hallo", "text/plain"}, {png, "no/such-type"}, {png, ""}, {"\x89PNG broken", "image/png"},
  };
  for (const Case& c : cases) EXPECT_FALSE(convertToPDF(c.bytes, c.uti)) << c.uti.toStdString();
}

TEST(ImageToPDF, CancelledConversionGivesNothing) {
  ConversionProgress progress;
  // The flag is set before the start and the PNG is valid, so the cancellation is the one reason
  // for an empty result.
  progress.cancelled = true;
  EXPECT_FALSE(convertToPDF(encoded(numberedScans(1), "png"), QStringLiteral("image/png"), &progress));
}

}  // namespace
}  // namespace qd
