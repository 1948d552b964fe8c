/*
 * Checks how images are pulled out of the first page of PDFs that the tests build in memory. An
 * object is written as PDF source, placed in a document, and run through extract, which sorts the
 * outcome into delivered images, failures by image name and an error for the page as a whole. The
 * tests cover which images are decoded to pixels and which keep their encoded bytes, how samples
 * and colour spaces are read, and how an unusable image is refused without losing its neighbours.
 * The last part builds a very large compressed stream and measures memory while it is refused.
 */
#include "pdf/embedded_image.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <zlib.h>

#include <QBuffer>
#include <map>

#include "pdf/smart_pdf_document.h"
#include "test_pdfs.h"

namespace qd {
namespace {

// Everything one extraction reported. An image that can't be read lands in failures and leaves
// error empty; error is set when the page itself can't be searched.
struct Extraction {
  std::map<QString, EmbeddedImage> images;
  std::map<QString, QString> failures;  // name to the error's description
  std::optional<PDFReadError> error;
};

Extraction extract(const QByteArray& pdf) {
  std::unique_ptr<SmartPDFDocument> document = SmartPDFDocument::fromData(pdf);
  EXPECT_TRUE(document);
  Extraction result;
  // The expectation above records a failure but doesn't stop, so a null document has to be caught
  // before its page is used.
  if (!document) return result;
  // Both callbacks write into the result under the image's resource name, so a test can ask for
  // "Im0" whatever the order of delivery.
  result.error = extractImages(
      document->page(0)->pdfPage(), [&](const EmbeddedImage& image, const QString& name) { result.images[name] = image; },
      [&](const QString& name, const EmbeddedImageFailure& failure) { result.failures[name] = describe(failure); });
  return result;
}

// JPEG is lossy even at quality 90, so pixel checks on these bytes need a tolerance.
QByteArray jpeg(QSize size, QColor color) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPEG", 90);
  return bytes;
}

// Nothing is checked here: a negative width or too few samples go into the object as given, which
// the refusal tests rely on. An empty colour space leaves the key out, and "more" adds further
// entries such as /Decode.
QByteArray imageObject(int width, int height, const QByteArray& colorSpace, int bits, const QByteArray& samples,
                       const QByteArray& more = {}) {
  QByteArray entries = "/Type /XObject /Subtype /Image /Width " + QByteArray::number(width) + " /Height " +
                       QByteArray::number(height) + " /BitsPerComponent " + QByteArray::number(bits) +
                       " /Filter /FlateDecode";
  if (!colorSpace.isEmpty()) entries += " /ColorSpace " + colorSpace;
  return test::streamObject(entries + " " + more, test::flate(samples));
}

TEST(EmbeddedImages, JpegWithDeviceRgbIsDecodedAndWithANamedSpaceStaysEncoded) {
  QByteArray bytes = jpeg({40, 30}, QColor(200, 30, 30));
  QByteArray entries = "/Type /XObject /Subtype /Image /Width 40 /Height 30 /BitsPerComponent 8 /Filter /DCTDecode";
  // Both objects hold the same JPEG and differ only in the colour space. The name /CS0 alone
  // doesn't say how to read the colours, so that image is handed on as JPEG bytes instead of
  // failing.
  Extraction result = extract(test::imagesPdf({test::streamObject(entries + " /ColorSpace /DeviceRGB", bytes),
                                               test::streamObject(entries + " /ColorSpace /CS0", bytes)}));
  ASSERT_EQ(result.images.size(), 2u);
  const EmbeddedImage& decoded = result.images["Im0"];
  ASSERT_EQ(decoded.kind, EmbeddedImage::Kind::raw);
  EXPECT_EQ(decoded.decoded.image.size(), QSize(40, 30));
  EXPECT_EQ(decoded.decoded.image.format(), QImage::Format_RGB888);
  // A single pixel is enough, as the picture has one colour; the margin of 8 covers the JPEG loss.
  EXPECT_NEAR(qRed(decoded.decoded.image.pixel(5, 5)), 200, 8);
  const EmbeddedImage& named = result.images["Im1"];
  ASSERT_EQ(named.kind, EmbeddedImage::Kind::jpg);
  EXPECT_EQ(named.encoded, bytes);
}

TEST(EmbeddedImages, JpegWithAGraySpaceButThreeComponentsStaysEncoded) {
  QByteArray bytes = jpeg({8, 8}, Qt::blue);
  // The dictionary promises one component per pixel, but the JPEG carries three. Decoding on the
  // word of the dictionary would misread the data, so the encoded bytes are kept.
  Extraction result = extract(test::imagesPdf({test::streamObject(
      "/Subtype /Image /Width 8 /Height 8 /BitsPerComponent 8 /Filter /DCTDecode /ColorSpace /DeviceGray", bytes)}));
  ASSERT_EQ(result.images.count("Im0"), 1u);
  EXPECT_EQ(result.images["Im0"].kind, EmbeddedImage::Kind::jpg);
}

TEST(EmbeddedImages, Jpeg2000StaysEncoded) {
  // The length is spelled out because the data begins with zero bytes, where a plain C string
  // would already end.
  QByteArray bytes("\x00\x00\x00\x0cjP  \r\n\x87\n some codestream", 28);
  Extraction result = extract(test::imagesPdf({test::streamObject(
      "/Subtype /Image /Width 8 /Height 8 /BitsPerComponent 8 /Filter /JPXDecode /ColorSpace /DeviceRGB", bytes)}));
  ASSERT_EQ(result.images.count("Im0"), 1u);
  // JPEG 2000 data is delivered under the same kind as ordinary JPEG, with its bytes untouched.
  EXPECT_EQ(result.images["Im0"].kind, EmbeddedImage::Kind::jpg);
  EXPECT_EQ(result.images["Im0"].encoded, bytes);
}

TEST(EmbeddedImages, GrayAndOneBitSamplesHaveByteAlignedRows) {
  QByteArray gray(100 * 50, '\0');
  // Each sample equals its column, so pixel (42, 7), at index 742, must read 42. A wrong row
  // length would shift the value.
  for (int i = 0; i < gray.size(); ++i) gray[i] = static_cast<char>(i % 100);
  // Width 9: a row takes two bytes, of which the second holds one pixel.
  QByteArray bits;
  // The bits are 10101010 and then a 1 followed by seven bits of padding. Read from the highest
  // bit down, with 1 as white, they give nine pixels that start and end white.
  for (int row = 0; row < 3; ++row) bits += QByteArray("\xAA\x80", 2);
  Extraction result = extract(test::imagesPdf(
      {imageObject(100, 50, "/DeviceGray", 8, gray), imageObject(9, 3, "/DeviceGray", 1, bits)}));
  ASSERT_EQ(result.images.size(), 2u) << result.failures.begin()->second.toStdString();
  const DecodedImage& eight = result.images["Im0"].decoded;
  EXPECT_EQ(eight.bytesPerRow, 100);
  EXPECT_EQ(eight.image.format(), QImage::Format_Grayscale8);
  EXPECT_EQ(qGray(eight.image.pixel(42, 7)), 42);
  const DecodedImage& one = result.images["Im1"].decoded;
  EXPECT_EQ(one.bytesPerRow, 2);
  EXPECT_EQ(one.image.size(), QSize(9, 3));
  std::vector<int> row;
  // The last row shows whether rows are aligned. Packed without padding, row 2 would start at bit
  // 18, and its ninth pixel would be bit 26, a padding zero instead of white.
  for (int x = 0; x < 9; ++x) row.push_back(qGray(one.image.pixel(x, 2)));
  EXPECT_EQ(row, (std::vector<int>{255, 0, 255, 0, 255, 0, 255, 0, 255}));
}

// One pixel of each colour space, read back as RGB.
TEST(EmbeddedImages, ColorSpacesDecodeTheirSamples) {
  struct Case {
    const char* what;
    QByteArray colorSpace;
    int bits;
    QByteArray samples;
    QByteArray more;
    QRgb expected;
  };
  // Some values need working out. At 16 bits, 0x8000 is half of the range, about 128. /Decode [1
  // 0] turns gray 0 into white. At 4 bits, the byte 0x10 holds index 1 in its upper half and picks
  // the second palette entry, 00FF00. In the Lab case, 0xFF maps to lightness 100 and 0x80 to -128
  // + 128 = 0 on both colour axes, which is white.
  const std::vector<Case> cases{
      {"cmyk cyan", "/DeviceCMYK", 8, QByteArray("\xFF\x00\x00\x00", 4), "", qRgb(0, 255, 255)},
      {"cmyk black", "/DeviceCMYK", 8, QByteArray("\x00\x00\x00\xFF", 4), "", qRgb(0, 0, 0)},
      {"rgb 16 bit", "/DeviceRGB", 16, QByteArray("\xFF\xFF\x00\x00\x80\x00", 6), "", qRgb(255, 0, 128)},
      {"gray inverted", "/DeviceGray", 8, QByteArray("\x00", 1), "/Decode [1 0]", qRgb(255, 255, 255)},
      {"indexed string", "[/Indexed /DeviceRGB 1 <FF000000FF00>]", 8, QByteArray("\x01", 1), "", qRgb(0, 255, 0)},
      {"indexed 4 bit", "[/Indexed /DeviceRGB 1 <FF000000FF00>]", 4, QByteArray("\x10", 1), "", qRgb(0, 255, 0)},
      {"indexed stream", "[/Indexed /DeviceGray 1 5 0 R]", 8, QByteArray("\x01", 1), "", qRgb(0x33, 0x33, 0x33)},
      {"icc gray", "[/ICCBased 6 0 R]", 8, QByteArray("\x80", 1), "", qRgb(128, 128, 128)},
      {"lab white", "[/Lab << /WhitePoint [0.9505 1 1.089] >>]", 8, QByteArray("\xFF\x80\x80", 3),
       "/Decode [0 100 -128 127 -128 127]", qRgb(255, 255, 255)},
  };
  for (const Case& c : cases) {
    // The single image is object 4, so the two extra streams become objects 5 and 6, the numbers
    // used in the table above. Object 5 is a palette of two gray values, and object 6 stands in
    // for an ICC profile with one component.
    Extraction result = extract(test::imagesPdf(
        {imageObject(1, 1, c.colorSpace, c.bits, c.samples, c.more)},
        {test::streamObject("", QByteArray("\x00\x33", 2)),
         test::streamObject("/N 1 /Alternate /DeviceGray", "profile bytes")}));
    ASSERT_EQ(result.images.count("Im0"), 1u) << c.what << ": " << result.failures["Im0"].toStdString();
    QRgb pixel = result.images["Im0"].decoded.image.pixel(0, 0);
    // The margin of 2 leaves room for rounding, as with the 16-bit half value, which falls between
    // 127 and 128.
    EXPECT_NEAR(qRed(pixel), qRed(c.expected), 2) << c.what;
    EXPECT_NEAR(qGreen(pixel), qGreen(c.expected), 2) << c.what;
    EXPECT_NEAR(qBlue(pixel), qBlue(c.expected), 2) << c.what;
  }
}

TEST(EmbeddedImages, RefusedImagesAreLoggedAndTheOthersDelivered) {
  struct Case {
    const char* what;
    QByteArray image;
    QString error;
  };
  // A complete palette of 257 entries, each three bytes or six hex digits, so the only thing wrong
  // in that case is the index limit of 256.
  QByteArray table = "<" + QByteArray(257 * 6, 'F') + ">";
  // The short lookup promises indices 0 to 3, which takes 12 bytes of RGB, but has 3. The image
  // with too few samples needs 100 bytes and has 1. With two images in each PDF, the extra objects
  // are numbers 6 and 7: a stream without the /N that an ICC space needs, and the function of the
  // Separation space.
  const std::vector<Case> cases{
      {"index above 255", imageObject(1, 1, "[/Indexed /DeviceRGB 256 " + table + "]", 8, "\x01"), "corruptColorSpace"},
      {"no lookup", imageObject(1, 1, "[/Indexed /DeviceRGB 1 7]", 8, "\x01"), "noLookupTable"},
      {"short lookup", imageObject(1, 1, "[/Indexed /DeviceRGB 3 <FF0000>]", 8, "\x01"), "corruptColorSpace"},
      {"no colour space", imageObject(1, 1, "", 8, "\x01"), "noColorSpace([\"FlateDecode\"])"},
      {"named colour space", imageObject(1, 1, "/CS0", 8, "\x01"), "unkownColorSpace(\"CS0\")"},
      {"separation", imageObject(1, 1, "[/Separation /Spot /DeviceGray 7 0 R]", 8, "\x01"), "unkownColorSpace(\"Separation\")"},
      {"icc without N", imageObject(1, 1, "[/ICCBased 6 0 R]", 8, "\x01"), "corruptColorSpace"},
      {"number as space", imageObject(1, 1, "7", 8, "\x01"), "corruptColorSpace"},
      {"no width",
       test::streamObject("/Subtype /Image /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray", "\x01"),
       "cannotReadSize"},
      {"no bits", test::streamObject("/Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray", "\x01"),
       "cannotReadBitsPerComponent"},
      {"text in decode", imageObject(1, 1, "/DeviceGray", 8, "\x01", "/Decode [0 (x)]"), "cannotConstructImage"},
      {"too few samples", imageObject(10, 10, "/DeviceGray", 8, "\x01"), "cannotConstructImage"},
      {"negative width", imageObject(-4, 1, "/DeviceGray", 8, "\x01"), "cannotConstructImage"},
      {"ccitt", test::streamObject("/Subtype /Image /Width 8 /Height 1 /BitsPerComponent 1 /ColorSpace /DeviceGray "
                                   "/Filter /CCITTFaxDecode",
                                   "\x00\x01"),
       "cannotCopyData"},
      {"jbig2", test::streamObject("/Subtype /Image /Width 8 /Height 1 /BitsPerComponent 1 /ColorSpace /DeviceGray "
                                   "/Filter /JBIG2Decode",
                                   "\x00\x01"),
       "cannotCopyData"},
  };
  // Comes after the refused image in every case, so it is delivered only if extraction goes on
  // past the failure.
  QByteArray good = imageObject(2, 1, "/DeviceGray", 8, QByteArray("\x10\x20", 2));
  for (const Case& c : cases) {
    // A new log for each case, so a warning from an earlier case can't satisfy the check.
    test::LogCapture log;
    Extraction result = extract(test::imagesPdf(
        {c.image, good}, {test::streamObject("/Foo 1", "profile"), "<< /FunctionType 2 /Domain [0 1] /N 1 >>"}));
    // One bad image is no error of the page.
    EXPECT_FALSE(result.error) << c.what;
    // If no failure was reported, the lookup yields an empty text and the comparison fails with a
    // readable message.
    EXPECT_EQ(result.failures["Im0"], c.error) << c.what;
    EXPECT_TRUE(log.contains(kLogWarning, "Error " + c.error)) << c.what;
    // Uses count because the index operator would insert an empty image under that name.
    EXPECT_EQ(result.images.count("Im0"), 0u) << c.what;
    EXPECT_EQ(result.images.count("Im1"), 1u) << c.what;
  }
}

TEST(EmbeddedImages, OnlyThePagesOwnImagesCount) {
  QByteArray image = imageObject(1, 1, "/DeviceGray", 8, "\x01");
  // The image hangs on the resources of the parent node, and the page has none of its own.
  QByteArray inherited = test::rawPdf({"<< /Type /Catalog /Pages 2 0 R >>",
                                       "<< /Type /Pages /Kids [3 0 R] /Count 1 /Resources << /XObject << /Im0 4 0 R >> >> >>",
                                       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>", image});
  // Resources of the parent are not searched; a page without its own entry is reported as a page
  // error.
  Extraction fromParent = extract(inherited);
  ASSERT_TRUE(fromParent.error);
  EXPECT_EQ(fromParent.error->description(), "couldNotReadResources");
  EXPECT_TRUE(fromParent.images.empty());

  QByteArray form = test::streamObject("/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources << /XObject << /Inner 5 0 R >> >>",
                                       "/Inner Do");
  // The page's only XObject is a form, and the image sits in the form's own resources. It is
  // neither delivered nor counted as a failure.
  Extraction withForm = extract(test::imagesPdf({form}, {image}));
  EXPECT_FALSE(withForm.error);
  EXPECT_TRUE(withForm.images.empty());
  EXPECT_TRUE(withForm.failures.empty());

  QByteArray noXObjects = test::rawPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << >> >>"});
  // Resources that exist but name no XObjects are a normal page without images, unlike the page
  // above that has no resources at all.
  Extraction none = extract(noXObjects);
  EXPECT_FALSE(none.error);
  EXPECT_TRUE(none.images.empty());
}

// The peak of the process so far, which Linux gives in kilobytes. It never falls, so the
// difference of two readings is the growth beyond the earlier peak.
long maxResidentKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Zeros, deflated chunk by chunk so that the test never holds them.
QByteArray deflatedZeros(int64_t count) {
  // Clearing the structure leaves the allocator fields null, which makes zlib use its default
  // ones; they must be set before deflateInit.
  z_stream stream{};
  deflateInit(&stream, Z_BEST_SPEED);
  QByteArray out, zeros(1 << 20, '\0');
  char buffer[1 << 16];
  // Runs on until no zeros are left to hand out and the last chunk is used up.
  for (int64_t left = count; left > 0 || stream.avail_in > 0;) {
    int flush = Z_NO_FLUSH;
    // New input is set only when the old is consumed. It is the same block of 1 MiB each time, and
    // the last chunk may be shorter.
    if (stream.avail_in == 0) {
      uInt chunk = static_cast<uInt>(std::min<int64_t>(left, zeros.size()));
      stream.next_in = reinterpret_cast<Bytef*>(zeros.data());
      stream.avail_in = chunk;
      left -= chunk;
    }
    // A completely filled buffer means that more output may be waiting, so deflate is called again
    // until it leaves room.
    do {
      stream.next_out = reinterpret_cast<Bytef*>(buffer);
      stream.avail_out = sizeof buffer;
      deflate(&stream, flush);
      // Only the part of the buffer that deflate has filled is appended.
      out.append(buffer, static_cast<qsizetype>(sizeof buffer - stream.avail_out));
    } while (stream.avail_out == 0);
  }
  int status;
  // Finishing can take several calls as well, because the rest of the stream may not fit into one
  // buffer; Z_STREAM_END marks the true end.
  do {
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = sizeof buffer;
    status = deflate(&stream, Z_FINISH);
    out.append(buffer, static_cast<qsizetype>(sizeof buffer - stream.avail_out));
  } while (status != Z_STREAM_END);
  deflateEnd(&stream);
  return out;
}

TEST(EmbeddedImages, HugeImagesAndDecompressionBombsAreRefusedInBoundedMemory) {
  // These dimensions would need 60000 × 60000 × 3 bytes, about 10.8 GB, while the stream holds 16.
  // The refusal must come without reserving room for the promised size.
  QByteArray huge = imageObject(60000, 60000, "/DeviceRGB", 8, QByteArray(16, '\0'));
  // 1 GB of zeros behind a 1000 × 1000 gray image, which needs 1 MB.
  QByteArray bomb = test::streamObject(
      "/Subtype /Image /Width 1000 /Height 1000 /BitsPerComponent 8 /ColorSpace /DeviceGray /Filter /FlateDecode",
      deflatedZeros(1LL << 30));
  QByteArray pdf = test::imagesPdf({huge, bomb});
  // Read after the PDF is built, so the memory used for making it is already part of the starting
  // value.
  long before = maxResidentKilobytes();
  Extraction result = extract(pdf);
  long grown = maxResidentKilobytes() - before;
  EXPECT_EQ(result.failures["Im0"], "cannotConstructImage");
  // The first megabyte of this stream would be enough for the image, yet data far beyond the
  // needed size is refused too instead of being cut off.
  EXPECT_EQ(result.failures["Im1"], "cannotConstructImage");
  EXPECT_TRUE(result.images.empty());
  // The limit is 200 MB, well below the 1 GB that full decompression would take.
  EXPECT_LT(grown, 200 * 1024) << "kilobytes";
}

TEST(EmbeddedImages, ErrorsDescribeThemselvesByTheirCaseNames) {
  // Without a list of filters the text says nil; with one it shows the names quoted in brackets.
  // The refusal test compares such a text with the logged one.
  RawDecodingError noSpace;
  noSpace.error = RawDecodingError::Case::noColorSpace;
  EXPECT_EQ(noSpace.description(), "noColorSpace(nil)");
  noSpace.filters = QStringList{"ASCII85Decode", "FlateDecode"};
  EXPECT_EQ(noSpace.description(), "noColorSpace([\"ASCII85Decode\", \"FlateDecode\"])");
  // This case shows its number in the text, while cannotCopyData below leaves it out.
  EXPECT_EQ((PDFReadError{PDFReadError::Case::couldNotOpenPage, 3}.description()), "couldNotOpenPage(3)");
  EXPECT_EQ(describe(PDFReadError{PDFReadError::Case::cannotCopyData, 0}), "cannotCopyData");
}

}  // namespace
}  // namespace qd
