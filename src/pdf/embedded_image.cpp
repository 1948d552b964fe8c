/*
 * Walks the image objects of one page and hands each over, either as its encoded bytes or as
 * decoded pixels. Each entry of the page's XObject dictionary is sorted by its last filter into
 * the JPEG path or the sample path; both take their colour handling and bounded decompression from
 * the embedded namespace. Trouble with one image is thrown, caught per image and reported, so the
 * next image still gets its turn, while trouble with the page itself is returned to the caller.
 */
#include "pdf/embedded_image.h"

#include <qpdf/QPDFObjectHandle.hh>

#include <QBuffer>
#include <QImageReader>

#include "foundation/logger.h"
#include "pdf/embedded_image_color.h"

namespace qd {

namespace {

using embedded::ColorSpace;

// JPEG data wrapped in further filters is decoded up to this size; a JPEG at the pixel cap
// takes a fraction of it.
constexpr int64_t kMaxEncodedBytes = 64LL * 1024 * 1024;
// Decoded samples may run a little past what the image needs (a line end, padding); more
// than that is a stream that decompresses into far more than its image, and is refused.
constexpr int64_t kSampleSlack = 64 * 1024;

// Gives up the current image. The filters and name stay unset, so this suits the cases whose
// description needs neither.
[[noreturn]] void fail(RawDecodingError::Case error) {
  RawDecodingError thrown;
  thrown.error = error;
  throw thrown;
}

[[noreturn]] void failToCopy() { throw PDFReadError{PDFReadError::Case::cannotCopyData, 0}; }

// A single name gives a list of one, an array gives its names in the order they are undone, and a
// missing entry gives none. The leading slash is cut, so "/DCTDecode" becomes "DCTDecode"; array
// items that are not names are left out.
std::optional<QStringList> filterNames(QPDFObjectHandle dictionary, const char* key) {
  QPDFObjectHandle entry = dictionary.getKey(key);
  if (entry.isName()) return QStringList{QString::fromStdString(entry.getName()).mid(1)};
  if (!entry.isArray()) return std::nullopt;
  QStringList names;
  for (QPDFObjectHandle& item : entry.getArrayAsVector()) {
    if (item.isName()) names << QString::fromStdString(item.getName()).mid(1);
  }
  return names;
}

// None for a missing key as well as for a value of another type, a real number included.
std::optional<int64_t> integer(QPDFObjectHandle dictionary, const char* key) {
  QPDFObjectHandle entry = dictionary.getKey(key);
  if (!entry.isInteger()) return std::nullopt;
  return entry.getIntValue();
}

// The JPEG decoded with the image's colour space, when the space is one we decode and has
// as many components as the JPEG; none otherwise (the bytes are then handed over as they are).
std::optional<DecodedImage> decodedJpeg(const QByteArray& jpeg, const ColorSpace& space) {
  // jpegComponents answers 0 when it finds no frame header, which no colour space matches, so
  // damaged data ends here too.
  if (embedded::jpegComponents(jpeg) != space.components) return std::nullopt;
  QBuffer buffer;
  buffer.setData(jpeg);
  QImageReader reader(&buffer, "jpeg");
  // The size comes from the header, so the pixel cap is tested before the pixels are decoded.
  QSize size = reader.size();
  if (!size.isValid() || !embedded::bytesPerRow(size.width(), size.height(), 8, space.components)) return std::nullopt;
  // Room for the 32-bit image the decoder makes at the pixel cap.
  reader.setAllocationLimit(static_cast<int>(kMaxEmbeddedImagePixels * 4 / (1024 * 1024) + 1));
  // The limit set above comes to 245 MB: 64 million pixels of 4 bytes are 244 whole MB, plus one.
  QImage image = reader.read();
  if (image.isNull()) return std::nullopt;
  DecodedImage decoded;
  decoded.image = image.convertToFormat(space.outputIsGray() ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
  decoded.bitsPerComponent = 8;
  decoded.components = space.components;
  // Describes the samples, not the rows of the QImage: a CMYK JPEG 100 pixels wide gives 400,
  // though its RGB pixels take 300 bytes a row.
  decoded.bytesPerRow = static_cast<int64_t>(image.width()) * space.components;
  return decoded;
}

EmbeddedImage jpegImage(QPDFObjectHandle stream, const QStringList& filters) {
  QByteArray data;
  // With one filter the raw stream is already the JPEG file, so nothing needs undoing.
  if (filters.size() == 1) {
    std::shared_ptr<Buffer> raw = stream.getRawStreamData();
    if (raw) data = QByteArray(reinterpret_cast<const char*>(raw->getBuffer()), static_cast<qsizetype>(raw->getSize()));
  } else {
    // The filters before the JPEG one are undone; qpdf leaves the JPEG encoding alone.
    data = embedded::boundedStreamData(stream, kMaxEncodedBytes).value_or(QByteArray());
  }
  if (data.isEmpty()) failToCopy();
  EmbeddedImage image;
  QPDFObjectHandle dictionary = stream.getDict();
  // JPEG 2000 data and a JPEG without a colour space are not decoded here; they go on as bytes
  // below.
  if (dictionary.hasKey("/ColorSpace") && filters.last() == "DCTDecode") {
    try {
      ColorSpace space = embedded::colorSpace(dictionary.getKey("/ColorSpace"));
      if (std::optional<DecodedImage> decoded = decodedJpeg(data, space)) {
        image.kind = EmbeddedImage::Kind::raw;
        image.decoded = std::move(*decoded);
        return image;
      }
    } catch (const RawDecodingError&) {
      // Still an image: handed over as its stored bytes.
    }
  }
  image.kind = EmbeddedImage::Kind::jpg;
  image.encoded = std::move(data);
  return image;
}

// Decodes an image from its plain samples. The dictionary is checked completely before the stream
// is read, because decodeSamples relies on these checks and does not repeat them.
EmbeddedImage rawImage(QPDFObjectHandle stream) {
  QPDFObjectHandle dictionary = stream.getDict();
  if (!dictionary.hasKey("/ColorSpace")) {
    // Built by hand rather than by fail, because the description of this case lists the filters.
    RawDecodingError error;
    error.error = RawDecodingError::Case::noColorSpace;
    error.filters = filterNames(dictionary, "/Filter");
    throw error;
  }
  ColorSpace space = embedded::colorSpace(dictionary.getKey("/ColorSpace"));
  std::optional<int64_t> width = integer(dictionary, "/Width"), height = integer(dictionary, "/Height");
  if (!width || !height) fail(RawDecodingError::Case::cannotReadSize);
  std::optional<int64_t> bits = integer(dictionary, "/BitsPerComponent");
  if (!bits) fail(RawDecodingError::Case::cannotReadBitsPerComponent);
  // With these depths a sample either lies within one byte or fills whole bytes, which the
  // unpacking in decodeSamples depends on.
  if (*bits != 1 && *bits != 2 && *bits != 4 && *bits != 8 && *bits != 16) fail(RawDecodingError::Case::cannotConstructImage);
  int bitsPerComponent = static_cast<int>(*bits);
  // An index is at most 255, so it never needs 16 bits.
  if (space.family == ColorSpace::Family::indexed && bitsPerComponent == 16) fail(RawDecodingError::Case::corruptColorSpace);
  std::optional<std::vector<double>> decode;
  if (dictionary.hasKey("/Decode")) {
    // One low and high pair for each component: an RGB image needs six numbers, a gray one two.
    decode = embedded::numbers(dictionary.getKey("/Decode"));
    if (!decode || decode->size() != static_cast<size_t>(2 * space.components))
      fail(RawDecodingError::Case::cannotConstructImage);
  }
  // Before a byte is decompressed: sizes that fit, and an image within the pixel cap.
  std::optional<int64_t> rowBytes = embedded::bytesPerRow(*width, *height, bitsPerComponent, space.components);
  if (!rowBytes) fail(RawDecodingError::Case::cannotConstructImage);
  // Cannot overflow: the pixel cap, four components and 16 bits bound it to about 512 million
  // bytes. A 1-bit gray image of 10 by 5 pixels needs 2 * 5 = 10.
  const int64_t needed = *rowBytes * *height;
  bool tooLong = false;
  std::optional<QByteArray> samples = embedded::boundedStreamData(stream, needed + kSampleSlack, &tooLong);
  // Tested before the missing data, since both come back as none and this flag alone tells an
  // overlong stream from an unreadable one.
  if (tooLong) fail(RawDecodingError::Case::cannotConstructImage);
  if (!samples || samples->isEmpty()) failToCopy();
  // decodeSamples reads every row without looking at the length, so a short stream must stop here.
  // Surplus bytes within the slack are ignored.
  if (samples->size() < needed) fail(RawDecodingError::Case::cannotConstructImage);
  EmbeddedImage image;
  image.kind = EmbeddedImage::Kind::raw;
  // The casts to int lose nothing, as neither side exceeds 64 million.
  image.decoded = embedded::decodeSamples(*samples, static_cast<int>(*width), static_cast<int>(*height),
                                          bitsPerComponent, space, decode);
  return image;
}

// None for an object that is no image (a form, say: its own images are not searched).
std::optional<EmbeddedImage> embeddedImage(QPDFObjectHandle object) {
  if (!object.isStream()) return std::nullopt;
  QPDFObjectHandle dictionary = object.getDict();
  QPDFObjectHandle subtype = dictionary.getKey("/Subtype");
  if (!subtype.isName() || subtype.getName() != "/Image") return std::nullopt;
  QStringList filters = filterNames(dictionary, "/Filter").value_or(QStringList());
  // The last filter names the encoding of the image itself; those before it merely wrap it. An
  // image without filters holds bare samples.
  if (!filters.isEmpty() && (filters.last() == "DCTDecode" || filters.last() == "JPXDecode"))
    return jpegImage(object, filters);
  return rawImage(object);
}

QString quoted(const QString& text) { return '"' + text + '"'; }

}  // namespace

QString PDFReadError::description() const {
  switch (error) {
    case Case::couldNotOpenPage: return QStringLiteral("couldNotOpenPage(%1)").arg(page);
    case Case::couldNotGetPageReference: return QStringLiteral("couldNotGetPageReference");
    case Case::couldNotOpenPageDictionary: return QStringLiteral("couldNotOpenPageDictionary");
    case Case::couldNotReadResources: return QStringLiteral("couldNotReadResources");
    case Case::cannotCopyData: return QStringLiteral("cannotCopyData");
  }
  return QString();
}

// With filters the text reads noColorSpace(["ASCII85Decode", "FlateDecode"]); "nil" stands for a
// /Filter entry that is missing or neither a name nor an array.
QString RawDecodingError::description() const {
  switch (error) {
    case Case::noColorSpace: {
      if (!filters) return QStringLiteral("noColorSpace(nil)");
      QStringList names;
      for (const QString& filter : *filters) names << quoted(filter);
      return QStringLiteral("noColorSpace([") + names.join(", ") + "])";
    }
    case Case::unkownColorSpace: return QStringLiteral("unkownColorSpace(") + quoted(name) + ")";
    case Case::cannotConstructImage: return QStringLiteral("cannotConstructImage");
    case Case::cannotReadSize: return QStringLiteral("cannotReadSize");
    case Case::cannotReadBitsPerComponent: return QStringLiteral("cannotReadBitsPerComponent");
    case Case::corruptColorSpace: return QStringLiteral("corruptColorSpace");
    case Case::noLookupTable: return QStringLiteral("noLookupTable");
  }
  return QString();
}

QString describe(const EmbeddedImageFailure& failure) {
  // Each alternative of the variant must have a description(), so a new error type needs one as
  // well.
  return std::visit([](const auto& error) { return error.description(); }, failure);
}

std::optional<PDFReadError> extractImages(const PdfPage& page, const EmbeddedImageHandler& handler,
                                          const EmbeddedImageFailureHandler& onFailure) {
  // The visitor returns nothing, so what goes wrong inside it is carried out through this
  // variable.
  std::optional<PDFReadError> walkError;
  // The page's own resources only: those of the page tree are not the page's.
  if (page.resourcesInherited()) return PDFReadError{PDFReadError::Case::couldNotReadResources, 0};
  bool visited = page.visitObject([&](QPDFObjectHandle& pageObject) {
    QPDFObjectHandle xobjects;
    try {
      if (!pageObject.isDictionary()) {
        walkError = PDFReadError{PDFReadError::Case::couldNotOpenPageDictionary, 0};
        return;
      }
      QPDFObjectHandle resources = pageObject.getKey("/Resources");
      if (!resources.isDictionary()) {
        walkError = PDFReadError{PDFReadError::Case::couldNotReadResources, 0};
        return;
      }
      xobjects = resources.getKey("/XObject");
      // A page without XObjects simply has no images: no error is set and the walk ends normally.
      if (!xobjects.isDictionary()) return;
    } catch (const std::exception&) {
      walkError = PDFReadError{PDFReadError::Case::couldNotOpenPageDictionary, 0};
      return;
    }
    // qpdf returns the keys as a sorted set, so "/Im10" comes before "/Im2".
    for (const std::string& key : xobjects.getKeys()) {
      QString name = QString::fromStdString(key).mid(1);
      std::optional<EmbeddedImageFailure> failure;
      std::optional<EmbeddedImage> image;
      // The two error structs do not derive from std::exception, so each needs its own handler;
      // without them one bad image would end the whole walk.
      try {
        image = embeddedImage(xobjects.getKey(key));
      } catch (const RawDecodingError& error) {
        failure = error;
      } catch (const PDFReadError& error) {
        failure = error;
      } catch (const std::exception&) {
        // Damage qpdf finds while reading the object.
        failure = PDFReadError{PDFReadError::Case::cannotCopyData, 0};
      }
      if (failure) {
        LumoLogger::log().warn(QStringLiteral("Error ") + describe(*failure));
        if (onFailure) onFailure(name, *failure);
        continue;
      }
      // Called outside the try, so an exception from the handler is not mistaken for a damaged
      // image. An entry that is no image has neither failure nor image and passes silently.
      if (image) handler(*image, name);
    }
  });
  if (!visited) return PDFReadError{PDFReadError::Case::couldNotGetPageReference, 0};
  return walkError;
}

}  // namespace qd
