/*
 * Reads PDF colour spaces and turns packed samples into 8-bit gray or RGB pixels. A space is
 * parsed recursively into a ColorSpace, whose base holds the space under a palette or the
 * alternate of an ICC profile. Decoding then unpacks each sample, maps it onto its decode range
 * and lets the space convert the finished pixel. Streams are read through a sink with a byte
 * limit, for lookup tables and profiles as well as for image data. Malformed colour spaces end in
 * a thrown RawDecodingError, while the smaller helpers answer none or 0.
 */
#include "pdf/embedded_image_color.h"

#include <qpdf/Pipeline.hh>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace qd::embedded {

namespace {

// Colour spaces refer to other colour spaces (base, alternate); a file may make that a loop.
constexpr int kMaxNesting = 4;
// ICC profiles and lookup tables are small; anything bigger is no colour space.
constexpr int64_t kMaxProfileBytes = 8 * 1024 * 1024;

[[noreturn]] void fail(RawDecodingError::Case error, const QString& name = QString()) {
  RawDecodingError thrown;
  thrown.error = error;
  thrown.name = name;
  throw thrown;
}

// The end of a qpdf pipeline: it collects the decoded bytes and throws once they would pass the
// limit, which stops the decompression midway. The flag is set before the throw, so the reason
// outlives the exception that boundedStreamData catches.
class BoundedSink : public Pipeline {
 public:
  explicit BoundedSink(int64_t limit) : Pipeline("bounded image data", nullptr), limit_(limit) {}
  void write(unsigned char const* data, size_t length) override {
    // Tested before appending, so the buffer never grows past the limit; exactly the limit is
    // still allowed.
    if (static_cast<int64_t>(bytes.size()) + static_cast<int64_t>(length) > limit_) {
      tooLong = true;
      throw std::length_error("stream data longer than allowed");
    }
    bytes.append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(length));
  }
  void finish() override {}

  QByteArray bytes;
  bool tooLong = false;

 private:
  int64_t limit_;
};

// The object must be a name; parse checks that before each call.
QString nameOf(QPDFObjectHandle object) { return QString::fromStdString(object.getName()).mid(1); }

// A space with just its family and component count, which the parsers below use as a start for
// Indexed, ICC and Lab as well.
ColorSpace device(ColorSpace::Family family, int components) {
  ColorSpace space;
  space.family = family;
  space.components = components;
  return space;
}

// Declared ahead because indexed and iccBased call back into it for their inner space.
ColorSpace parse(QPDFObjectHandle object, int depth);

// Reads [/Indexed base high table]. The space has one component, the index, and the table holds
// the components of the base for each index: a highest index of 3 over RGB needs at least 4 * 3 =
// 12 bytes.
ColorSpace indexed(QPDFObjectHandle array, int depth) {
  ColorSpace space = device(ColorSpace::Family::indexed, 1);
  // Three items are enough here; a missing fourth is reported further down as noLookupTable.
  if (array.getArrayNItems() < 3) fail(RawDecodingError::Case::corruptColorSpace);
  auto base = std::make_shared<ColorSpace>(parse(array.getArrayItem(1), depth + 1));
  // PDF allows no palette on top of a palette, and convert counts on a base with real colour
  // components.
  if (base->family == ColorSpace::Family::indexed) fail(RawDecodingError::Case::corruptColorSpace);
  QPDFObjectHandle high = array.getArrayItem(2);
  if (!high.isInteger() || high.getIntValue() < 0 || high.getIntValue() > 255)
    fail(RawDecodingError::Case::corruptColorSpace);
  space.highIndex = static_cast<int>(high.getIntValue());
  QPDFObjectHandle table = array.getArrayNItems() > 3 ? array.getArrayItem(3) : QPDFObjectHandle::newNull();
  if (table.isString()) {
    std::string bytes = table.getStringValue();
    space.lookup = QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
  } else if (table.isStream()) {
    std::optional<QByteArray> bytes = boundedStreamData(table, kMaxProfileBytes);
    if (!bytes) fail(RawDecodingError::Case::corruptColorSpace);
    space.lookup = *bytes;
  } else {
    fail(RawDecodingError::Case::noLookupTable);
  }
  // Every index up to the highest must have its entry; reading past the table is no option.
  if (space.lookup.isEmpty() || space.lookup.size() < (space.highIndex + 1) * base->components)
    fail(RawDecodingError::Case::corruptColorSpace);
  space.base = std::move(base);
  return space;
}

ColorSpace iccBased(QPDFObjectHandle array, int depth) {
  QPDFObjectHandle stream = array.getArrayNItems() > 1 ? array.getArrayItem(1) : QPDFObjectHandle::newNull();
  if (!stream.isStream()) fail(RawDecodingError::Case::corruptColorSpace);
  QPDFObjectHandle dictionary = stream.getDict();
  QPDFObjectHandle n = dictionary.getKey("/N");
  if (!n.isInteger()) fail(RawDecodingError::Case::corruptColorSpace);
  long long components = n.getIntValue();
  if (components != 1 && components != 3 && components != 4) fail(RawDecodingError::Case::corruptColorSpace);
  // The profile is read to make sure it is there and within the limit; its bytes are not kept.
  std::optional<QByteArray> profile = boundedStreamData(stream, kMaxProfileBytes);
  if (!profile || profile->isEmpty()) fail(RawDecodingError::Case::corruptColorSpace);
  ColorSpace space = device(ColorSpace::Family::icc, static_cast<int>(components));
  if (dictionary.hasKey("/Alternate")) {
    auto alternate = std::make_shared<ColorSpace>(parse(dictionary.getKey("/Alternate"), depth + 1));
    // convert passes the same values on to the alternate, so with a larger count it would read
    // components that were never filled in.
    if (alternate->components != space.components) fail(RawDecodingError::Case::corruptColorSpace);
    space.base = std::move(alternate);
  }
  return space;
}

// Checks the white and black points but keeps just the range of a and b, since labToRgb works
// relative to the white point and needs neither.
ColorSpace lab(QPDFObjectHandle array) {
  QPDFObjectHandle parameters = array.getArrayNItems() > 1 ? array.getArrayItem(1) : QPDFObjectHandle::newNull();
  if (!parameters.isDictionary() || !parameters.getKey("/WhitePoint").isArray())
    fail(RawDecodingError::Case::corruptColorSpace);
  std::optional<std::vector<double>> white = numbers(parameters.getKey("/WhitePoint"));
  if (!white || white->size() != 3 || (*white)[0] <= 0 || (*white)[1] <= 0 || (*white)[2] <= 0)
    fail(RawDecodingError::Case::corruptColorSpace);
  ColorSpace space = device(ColorSpace::Family::lab, 3);
  if (parameters.hasKey("/BlackPoint")) {
    std::optional<std::vector<double>> black = numbers(parameters.getKey("/BlackPoint"));
    if (!black || black->size() != 3) fail(RawDecodingError::Case::corruptColorSpace);
  }
  if (parameters.hasKey("/Range")) {
    std::optional<std::vector<double>> range = numbers(parameters.getKey("/Range"));
    if (!range || range->size() != 4 || (*range)[0] > (*range)[1] || (*range)[2] > (*range)[3])
      fail(RawDecodingError::Case::corruptColorSpace);
    // In the order lowest a, highest a, lowest b, highest b, as defaultDecode reads them. Without
    // /Range the default of the struct stands.
    std::copy(range->begin(), range->end(), space.range.begin());
  }
  return space;
}

// A space is either a bare device name or an array that starts with its family name. The outermost
// space has depth 0, so up to five nested levels are read and a loop of references ends in
// corruptColorSpace.
ColorSpace parse(QPDFObjectHandle object, int depth) {
  if (depth > kMaxNesting) fail(RawDecodingError::Case::corruptColorSpace);
  if (object.isName()) {
    QString name = nameOf(object);
    if (name == "DeviceGray") return device(ColorSpace::Family::gray, 1);
    if (name == "DeviceRGB") return device(ColorSpace::Family::rgb, 3);
    if (name == "DeviceCMYK") return device(ColorSpace::Family::cmyk, 4);
    fail(RawDecodingError::Case::unkownColorSpace, name);
  }
  if (!object.isArray() || object.getArrayNItems() == 0 || !object.getArrayItem(0).isName())
    fail(RawDecodingError::Case::corruptColorSpace);
  QString family = nameOf(object.getArrayItem(0));
  if (family == "Indexed") return indexed(object, depth);
  if (family == "ICCBased") return iccBased(object, depth);
  if (family == "Lab") return lab(object);
  fail(RawDecodingError::Case::unkownColorSpace, family);
}

// Rounds to the nearest step and clamps first, so 0.5 becomes 128 and values outside 0 to 1 cannot
// wrap around.
uint8_t toByte(double unit) { return static_cast<uint8_t>(std::lround(std::clamp(unit, 0.0, 1.0) * 255.0)); }

// The sRGB transfer curve: a straight line near black, a power above it. Clamping first keeps
// negative light, which the Lab matrix can yield for colours outside sRGB, away from pow.
double srgbGamma(double linear) {
  linear = std::clamp(linear, 0.0, 1.0);
  return linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
}

// Undoes the cube root of the Lab definition. The cube and the straight line meet at 6/29, so
// there is no jump between them.
double labInverse(double t) {
  constexpr double delta = 6.0 / 29.0;
  return t > delta ? t * t * t : 3 * delta * delta * (t - 4.0 / 29.0);
}

// Lab relative to the space's white point, shown as sRGB: the colour is taken relative to
// its white and placed relative to D65, which is what a plain reader of such scans needs.
void labToRgb(const double* values, uint8_t* out) {
  // White as an example: L 100 with a and b 0 gives fx = fy = fz = 1, so x, y, z are the D65 white
  // itself and the matrix returns 255 for all three channels.
  double fy = (values[0] + 16) / 116;
  double fx = fy + values[1] / 500;
  double fz = fy - values[2] / 200;
  double x = labInverse(fx) * 0.95047, y = labInverse(fy), z = labInverse(fz) * 1.08883;
  out[0] = toByte(srgbGamma(3.2406 * x - 1.5372 * y - 0.4986 * z));
  out[1] = toByte(srgbGamma(-0.9689 * x + 1.8758 * y + 0.0415 * z));
  out[2] = toByte(srgbGamma(0.0557 * x - 0.2040 * y + 1.0570 * z));
}

}  // namespace

// The decoded bytes of a stream, or none when it is damaged, too long or still encoded. A caller
// that passes tooLong can tell the overlong stream from the other two.
std::optional<QByteArray> boundedStreamData(QPDFObjectHandle stream, int64_t limit, bool* tooLong) {
  BoundedSink sink(limit);
  bool attempted = false;
  bool ok = false;
  try {
    // At the specialized level qpdf undoes lossless filters but leaves lossy DCT data encoded.
    ok = stream.pipeStreamData(&sink, &attempted, 0, qpdf_dl_specialized, true);
  } catch (const std::exception&) {
    ok = false;
  }
  if (tooLong) *tooLong = sink.tooLong;
  QPDFObjectHandle filter = stream.getDict().getKey("/Filter");
  // An empty filter array counts as no filter, so its bytes are accepted as they are.
  bool filtered = filter.isName() || (filter.isArray() && filter.getArrayNItems() > 0);
  // Unfiltered bytes of a filtered stream are still encoded (CCITT, JBIG2): no samples.
  if (!ok || sink.tooLong || (filtered && !attempted)) return std::nullopt;
  return std::move(sink.bytes);
}

// Errors thrown by parse itself pass through with their case and name, because RawDecodingError is
// no std::exception.
ColorSpace colorSpace(QPDFObjectHandle object) {
  try {
    return parse(object, 0);
  } catch (const std::exception&) {
    // qpdf's own damage reports on reading the objects.
    fail(RawDecodingError::Case::corruptColorSpace);
  }
}

// All or nothing: one item that is not a finite number spoils the array. An empty array gives an
// empty vector, so callers check the size themselves.
std::optional<std::vector<double>> numbers(QPDFObjectHandle array) {
  if (!array.isArray()) return std::nullopt;
  std::vector<double> values;
  for (QPDFObjectHandle& item : array.getArrayAsVector()) {
    if (!item.isNumber()) return std::nullopt;
    double value = item.getNumericValue();
    if (!std::isfinite(value)) return std::nullopt;
    values.push_back(value);
  }
  return values;
}

// Must agree with convert, which writes one byte for a gray result and three for others;
// decodeSamples picks the image format and the pixel step from this.
bool ColorSpace::outputIsGray() const {
  switch (family) {
    case Family::gray: return true;
    case Family::indexed: return base->outputIsGray();
    case Family::icc: return base ? base->outputIsGray() : components == 1;
    default: return false;
  }
}

std::vector<double> ColorSpace::defaultDecode(int bitsPerComponent) const {
  // The range ends at the largest sample, {0, 15} for 4 bits, so that the mapping in decodeSamples
  // leaves an index unchanged.
  if (family == Family::indexed) return {0, static_cast<double>((1 << bitsPerComponent) - 1)};
  if (family == Family::lab) return {0, 100, range[0], range[1], range[2], range[3]};
  std::vector<double> decode;
  for (int i = 0; i < components; ++i) decode.insert(decode.end(), {0.0, 1.0});
  return decode;
}

// Turns one pixel into output bytes. Values must hold one number per component, already mapped to
// the decode range, and out needs one byte when outputIsGray, else three.
void ColorSpace::convert(const double* values, uint8_t* out) const {
  switch (family) {
    case Family::gray: out[0] = toByte(values[0]); return;
    case Family::rgb:
      for (int i = 0; i < 3; ++i) out[i] = toByte(values[i]);
      return;
    case Family::cmyk: {
      double k = std::clamp(values[3], 0.0, 1.0);
      // For example cyan 0.2 with black 0.5 gives red (1 - 0.2) * (1 - 0.5) = 0.4, stored as 102.
      for (int i = 0; i < 3; ++i) out[i] = toByte((1 - std::clamp(values[i], 0.0, 1.0)) * (1 - k));
      return;
    }
    case Family::lab: labToRgb(values, out); return;
    case Family::icc:
      // The profile is not applied: the alternate, else the device space of as many components.
      if (base) return base->convert(values, out);
      if (components == 1) return device(Family::gray, 1).convert(values, out);
      if (components == 3) return device(Family::rgb, 3).convert(values, out);
      return device(Family::cmyk, 4).convert(values, out);
    case Family::indexed: {
      // An index above the highest takes the last entry, which keeps the read inside the table
      // whose size indexed has checked.
      int index = std::clamp(static_cast<int>(std::lround(values[0])), 0, highIndex);
      int n = base->components;
      // Table bytes span the natural range of the base: 51 means 0.2 in RGB, but a lightness of 20
      // in Lab.
      std::vector<double> baseDecode = base->defaultDecode(8);
      // Four is enough: the base is never Indexed, and the largest others, CMYK and ICC, have four
      // components.
      double entry[4];
      for (int i = 0; i < n; ++i) {
        auto byte = static_cast<uint8_t>(lookup[index * n + i]);
        double low = baseDecode[2 * i], high = baseDecode[2 * i + 1];
        entry[i] = low + byte * (high - low) / 255.0;
      }
      base->convert(entry, out);
      return;
    }
  }
}

std::optional<int64_t> bytesPerRow(int64_t width, int64_t height, int bitsPerComponent, int components) {
  if (width <= 0 || height <= 0 || components <= 0) return std::nullopt;
  // Each side is tested on its own first, so the product cannot overflow 64 bits.
  if (width > kMaxEmbeddedImagePixels || height > kMaxEmbeddedImagePixels || width * height > kMaxEmbeddedImagePixels)
    return std::nullopt;
  // Rows are padded to whole bytes: 10 pixels of three 1-bit components are 30 bits, hence 4
  // bytes.
  return (width * bitsPerComponent * components + 7) / 8;
}

// Expects at least bytesPerRow * height bytes of samples and, when decode is given, two numbers
// per component; rawImage has checked both.
DecodedImage decodeSamples(const QByteArray& samples, int width, int height, int bitsPerComponent,
                           const ColorSpace& space, const std::optional<std::vector<double>>& decode) {
  const int n = space.components;
  DecodedImage decoded;
  decoded.bitsPerComponent = bitsPerComponent;
  decoded.components = n;
  // Has a value here because rawImage has already put the same sizes through this function.
  decoded.bytesPerRow = *bytesPerRow(width, height, bitsPerComponent, n);
  const bool gray = space.outputIsGray();
  decoded.image = QImage(width, height, gray ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
  if (decoded.image.isNull()) fail(RawDecodingError::Case::cannotConstructImage);
  const auto* bytes = reinterpret_cast<const uint8_t*>(samples.constData());

  // The common scans: 8-bit gray or RGB as stored, row by row.
  bool plain = bitsPerComponent == 8 && !decode &&
               (space.family == ColorSpace::Family::gray || space.family == ColorSpace::Family::rgb);
  if (plain) {
    // Copied row by row because QImage aligns its lines to 4 bytes: 10 RGB pixels take 30 bytes in
    // the samples but 32 in the image.
    for (int y = 0; y < height; ++y)
      std::memcpy(decoded.image.scanLine(y), bytes + y * decoded.bytesPerRow, static_cast<size_t>(width * n));
    return decoded;
  }

  std::vector<double> ranges = decode.value_or(space.defaultDecode(bitsPerComponent));
  // The largest sample maps to the high end of its range. With 4 bits, sample 5 over 0 to 1 gives
  // 5 / 15 = 0.33; a /Decode of [1 0] inverts it to 0.67.
  const double maxSample = std::ldexp(1.0, bitsPerComponent) - 1;
  double values[4];
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = bytes + y * decoded.bytesPerRow;
    uint8_t* out = decoded.image.scanLine(y);
    // Starts again on every row, since padding bits at the end of a row belong to no pixel.
    int64_t bit = 0;
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < n; ++c, bit += bitsPerComponent) {
        uint32_t sample;
        if (bitsPerComponent == 8) {
          sample = row[bit / 8];
        } else if (bitsPerComponent == 16) {
          // PDF stores 16-bit samples with the high byte first.
          sample = (uint32_t(row[bit / 8]) << 8) | row[bit / 8 + 1];
        } else {
          // The first sample sits in the highest bits: with 2 bits each, the one at bit 4 is
          // shifted down by 8 - 2 - 4 = 2.
          int shift = 8 - bitsPerComponent - static_cast<int>(bit % 8);
          sample = (row[bit / 8] >> shift) & ((1u << bitsPerComponent) - 1);
        }
        values[c] = ranges[2 * c] + sample * (ranges[2 * c + 1] - ranges[2 * c]) / maxSample;
      }
      space.convert(values, out + x * (gray ? 1 : 3));
    }
  }
  return decoded;
}

// Steps from segment to segment after the start marker until the first frame header, and reads the
// component count there without decoding anything. 0 means there is no such header or the data is
// damaged.
int jpegComponents(const QByteArray& jpeg) {
  const auto* b = reinterpret_cast<const uint8_t*>(jpeg.constData());
  const qsizetype size = jpeg.size();
  if (size < 4 || b[0] != 0xFF || b[1] != 0xD8) return 0;
  qsizetype at = 2;
  while (at + 4 <= size) {
    if (b[at] != 0xFF) return 0;
    uint8_t marker = b[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    qsizetype length = (b[at + 2] << 8) | b[at + 3];
    // C4, C8 and CC lie in the range of the frame markers but start no frame.
    bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    // The count follows the marker (2 bytes), length (2), precision (1), height (2) and width (2),
    // hence offset 9.
    if (frame) return at + 9 < size ? b[at + 9] : 0;
    // The length counts its own two bytes, so a smaller one is damage. A segment of length 16
    // moves the position on by 18.
    if (length < 2) return 0;
    at += 2 + length;
  }
  return 0;
}

}  // namespace qd::embedded
