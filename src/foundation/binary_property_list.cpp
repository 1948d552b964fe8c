/*
 * Decodes a binary property list by starting at the trailer, which locates the offset table, and
 * following object references down from the top object. A reference is an index into that table,
 * whose entry gives the byte offset of a marker; the marker's high nibble selects the decoder.
 * Collections call back into the object lookup, so decoding is recursive, with a state and a
 * cached value per object. The trailer must be checked first, because the later bounds checks rest
 * on its fields. The first refusal records its reason and ends the whole read.
 */
#include "foundation/binary_property_list.h"

#include <QDateTime>

#include <cstring>
#include <vector>

namespace qd {
namespace {

constexpr int kMaxDepth = 256;
constexpr int kHeaderSize = 8;
constexpr int kTrailerSize = 32;
// Dates count seconds from 2001-01-01 00:00 UTC.
constexpr qint64 kReferenceDateSeconds = 978307200;

class Reader {
 public:
  // Keeps a bare pointer into the caller's bytes, which must outlive the reader.
  explicit Reader(const QByteArray& bytes)
      : data_(reinterpret_cast<const unsigned char*>(bytes.constData())), size_(uint64_t(bytes.size())) {}

  std::optional<Value> read(QString* error) {
    std::optional<Value> value = readDocument();
    if (!value && error) *error = problem_;
    return value;
  }

 private:
  enum class State { Unread, Reading, Read };

  std::optional<Value> readDocument() {
    // The size check comes first: it keeps the subtraction for the trailer position from wrapping
    // below zero.
    if (size_ < uint64_t(kHeaderSize + kTrailerSize) || !isBinaryPropertyList(bytes()))
      return refuse(QStringLiteral("no binary property list"));
    const uint64_t trailer = size_ - kTrailerSize;
    offsetSize_ = data_[trailer + 6];
    refSize_ = data_[trailer + 7];
    const uint64_t objectCount = bigEndian(trailer + 8, 8);
    const uint64_t topObject = bigEndian(trailer + 16, 8);
    offsetTable_ = bigEndian(trailer + 24, 8);
    // Eight bytes is the most that bigEndian can gather in 64 bits, and a size of zero would make
    // the table check below divide by zero. That check divides the room instead of multiplying the
    // count, since a huge count could overflow.
    if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8)
      return refuse(QStringLiteral("bad integer sizes in the trailer"));
    // The objects lie between the header and the offset table, the table before the trailer.
    if (offsetTable_ < kHeaderSize || offsetTable_ > trailer || objectCount == 0 ||
        objectCount > (trailer - offsetTable_) / offsetSize_)
      return refuse(QStringLiteral("offset table outside the file"));
    if (topObject >= objectCount) return refuse(QStringLiteral("top object out of range"));
    objectCount_ = objectCount;
    // The count has been bounded by the table's room, so a short file cannot ask for huge vectors
    // here.
    states_.assign(objectCount, State::Unread);
    values_.resize(objectCount);
    return object(topObject, 0);
  }

  QByteArray bytes() const { return QByteArray::fromRawData(reinterpret_cast<const char*>(data_), qsizetype(size_)); }

  // The caller has checked that the bytes lie inside the file.
  uint64_t bigEndian(uint64_t at, unsigned width) const {
    // The most significant byte comes first: the bytes 01 02 give 0x0102, which is 258.
    uint64_t value = 0;
    for (unsigned i = 0; i < width; ++i) value = (value << 8) | data_[at + i];
    return value;
  }

  // True when count bytes from `at` lie inside the object area.
  bool fits(uint64_t at, uint64_t count) const { return at <= offsetTable_ && count <= offsetTable_ - at; }

  std::optional<Value> object(uint64_t index, int depth) {
    if (index >= objectCount_) return refuse(QStringLiteral("reference out of range"));
    // Read is tested before Reading: a finished object may be shared by many parents, while one
    // still being read can only be met again through a cycle.
    if (states_[index] == State::Read) return values_[index];
    if (states_[index] == State::Reading) return refuse(QStringLiteral("object refers to itself"));
    // The top object has depth 0, so depth 256 still passes and 257 is refused. This bounds the
    // recursion through decode and collection.
    if (depth > kMaxDepth) return refuse(QStringLiteral("nested too deeply"));
    // With 2-byte offsets, the entry of object 3 starts 6 bytes into the table. The index check
    // above keeps this read inside the table.
    const uint64_t offset = bigEndian(offsetTable_ + index * offsetSize_, offsetSize_);
    if (offset < kHeaderSize || !fits(offset, 1)) return refuse(QStringLiteral("object offset outside the file"));
    states_[index] = State::Reading;
    std::optional<Value> value = decode(offset, depth);
    // A refused object stays marked Reading, which does no harm because its failure ends the whole
    // read.
    if (!value) return std::nullopt;
    states_[index] = State::Read;
    values_[index] = *value;
    return value;
  }

  std::optional<Value> decode(uint64_t offset, int depth) {
    const unsigned marker = data_[offset];
    // Marker 0x5F, for example, splits into kind 5 and low nibble 15.
    const unsigned kind = marker >> 4;
    const unsigned low = marker & 0x0F;
    const uint64_t body = offset + 1;
    switch (kind) {
      case 0x0:
        if (marker == 0x08 || marker == 0x09) return Value(marker == 0x09);
        if (marker == 0x00) return Value::null();
        return refuse(QStringLiteral("unknown marker"));
      case 0x1:
        return integer(body, low);
      case 0x2:
        return real(body, low);
      case 0x3:
        if (marker != 0x33 || !fits(body, 8)) return refuse(QStringLiteral("bad date"));
        return date(body);
      case 0x4:
      case 0x5:
      case 0x6:
        return sized(kind, body, low);
      case 0x8:
        // The low nibble holds the width less one, so 0x80 is followed by one byte and 0x83 by
        // four.
        return uid(body, low + 1);
      case 0xA:
      case 0xC:
      case 0xD:
        return collection(kind, body, low, depth);
      default:
        return refuse(QStringLiteral("unknown marker"));
    }
  }

  std::optional<Value> integer(uint64_t at, unsigned sizeExponent) {
    if (sizeExponent > 4) return refuse(QStringLiteral("bad integer size"));
    // The nibble is a power of two: 0 to 4 stand for 1, 2, 4, 8 and 16 bytes.
    const unsigned width = 1u << sizeExponent;
    if (!fits(at, width)) return refuse(QStringLiteral("integer outside the file"));
    if (width == 16) {
      // Written for values beyond 64 bits; only the ones an int64 holds are read.
      const uint64_t high = bigEndian(at, 8);
      const uint64_t low = bigEndian(at + 8, 8);
      // The upper half must be pure sign extension of the lower. For -1 both halves are all ones
      // and it passes; 2^63 has a zero upper half but a lower half above INT64_MAX, so it is
      // refused.
      const bool fitsInt64 = (high == 0 && low <= uint64_t(INT64_MAX)) || (high == UINT64_MAX && low > uint64_t(INT64_MAX));
      if (!fitsInt64) return refuse(QStringLiteral("integer too large"));
      return Value(static_cast<int64_t>(low));
    }
    // Widths below 8 bytes are unsigned, 8 bytes signed.
    return Value(static_cast<int64_t>(bigEndian(at, width)));
  }

  // The archiver's uids are unsigned 32-bit indexes, written in 1 to 4 bytes (at most 8 are read).
  std::optional<Value> uid(uint64_t at, unsigned width) {
    if (!fits(at, width)) return refuse(QStringLiteral("uid outside the file"));
    if (width > 8) return refuse(QStringLiteral("bad uid size"));
    const uint64_t index = bigEndian(at, width);
    if (index > UINT32_MAX) return refuse(QStringLiteral("uid too large"));
    return Value(ValueObject{{kPropertyListUidKey, Value(int64_t(index))}});
  }

  std::optional<Value> real(uint64_t at, unsigned sizeExponent) {
    if (sizeExponent == 2 && fits(at, 4)) {
      // The bits are assembled as an integer first, so the result does not depend on the host's
      // byte order; memcpy then reinterprets them without breaking aliasing rules.
      const uint32_t bits = uint32_t(bigEndian(at, 4));
      float number;
      std::memcpy(&number, &bits, sizeof number);
      return Value(double(number));
    }
    if (sizeExponent == 3 && fits(at, 8)) return Value(doubleAt(at));
    return refuse(QStringLiteral("bad real"));
  }

  double doubleAt(uint64_t at) const {
    const uint64_t bits = bigEndian(at, 8);
    double number;
    std::memcpy(&number, &bits, sizeof number);
    return number;
  }

  std::optional<Value> date(uint64_t at) {
    // A NaN fails both comparisons below, so the negated test refuses it as well.
    const double seconds = doubleAt(at);
    // QDateTime spans far more; the bound keeps the conversion to milliseconds exact.
    if (!(seconds > -1e14 && seconds < 1e14)) return refuse(QStringLiteral("date out of range"));
    // Fractions below a millisecond are cut off: 0.5 seconds becomes 500 + 978307200000 =
    // 978307200500 ms.
    const qint64 ms = qint64(seconds * 1000.0) + kReferenceDateSeconds * 1000;
    return Value(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC));
  }

  // The element count of a marker whose low nibble is 0xF: an integer object follows.
  std::optional<uint64_t> count(uint64_t& at, unsigned low) {
    // A nibble below 15 is the count itself and leaves `at` alone. Otherwise `at` moves past the
    // integer object: for the bytes 10 14 the width is 1, the count 20, and `at` advances by 2 to
    // the contents.
    if (low != 0x0F) return low;
    if (!fits(at, 1) || (data_[at] >> 4) != 0x1) return refuseCount();
    const unsigned exponent = data_[at] & 0x0F;
    if (exponent > 3) return refuseCount();
    const unsigned width = 1u << exponent;
    if (!fits(at + 1, width)) return refuseCount();
    const uint64_t n = bigEndian(at + 1, width);
    at += 1 + width;
    return n;
  }

  std::optional<uint64_t> refuseCount() {
    problem_ = QStringLiteral("bad element count");
    return std::nullopt;
  }

  std::optional<Value> sized(unsigned kind, uint64_t at, unsigned low) {
    const std::optional<uint64_t> n = count(at, low);
    if (!n) return std::nullopt;
    const uint64_t unit = kind == 0x6 ? 2 : 1;
    // The division runs first so that the multiplication in fits cannot overflow.
    if (*n > offsetTable_ / unit || !fits(at, *n * unit)) return refuse(QStringLiteral("contents outside the file"));
    const char* start = reinterpret_cast<const char*>(data_ + at);
    if (kind == 0x4) return Value(QByteArray(start, qsizetype(*n)));
    if (kind == 0x5) return Value(QString::fromLatin1(start, qsizetype(*n)));
    QString text(qsizetype(*n), Qt::Uninitialized);
    // The count is in UTF-16 units, not characters, so a surrogate pair takes two and is copied as
    // two.
    for (uint64_t i = 0; i < *n; ++i) text[qsizetype(i)] = QChar(char16_t(bigEndian(at + 2 * i, 2)));
    return Value(text);
  }

  std::optional<Value> collection(unsigned kind, uint64_t at, unsigned low, int depth) {
    const std::optional<uint64_t> n = count(at, low);
    if (!n) return std::nullopt;
    // A dict stores two references per entry, a key and a value.
    const uint64_t refs = kind == 0xD ? 2 : 1;
    if (*n > offsetTable_ / (refs * refSize_) || !fits(at, *n * refs * refSize_))
      return refuse(QStringLiteral("references outside the file"));
    const auto ref = [&](uint64_t i) { return bigEndian(at + i * refSize_, refSize_); };
    if (kind != 0xD) {
      ValueArray values;
      values.reserve(*n);
      for (uint64_t i = 0; i < *n; ++i) {
        std::optional<Value> element = object(ref(i), depth + 1);
        if (!element) return std::nullopt;
        values.push_back(std::move(*element));
      }
      return Value(std::move(values));
    }
    ValueObject entries;
    for (uint64_t i = 0; i < *n; ++i) {
      // All keys come before all values: with 3 entries, the key at reference 0 belongs to the
      // value at reference 3.
      const std::optional<Value> key = object(ref(i), depth + 1);
      if (!key) return std::nullopt;
      if (!key->isString()) return refuse(QStringLiteral("dict key that is no string"));
      std::optional<Value> element = object(ref(*n + i), depth + 1);
      if (!element) return std::nullopt;
      // When a key repeats, the later entry replaces the earlier one.
      entries[key->toString()] = std::move(*element);
    }
    return Value(std::move(entries));
  }

  std::optional<Value> refuse(const QString& why) {
    problem_ = why;
    return std::nullopt;
  }

  const unsigned char* data_;
  uint64_t size_;
  unsigned offsetSize_ = 0;
  unsigned refSize_ = 0;
  // Also the end of the object area, which fits measures against.
  uint64_t offsetTable_ = 0;
  uint64_t objectCount_ = 0;
  std::vector<State> states_;
  std::vector<Value> values_;
  QString problem_;
};

}  // namespace

// The eight bytes compared are the whole header, including its version digits; shorter input gives
// false.
bool isBinaryPropertyList(const QByteArray& bytes) { return bytes.startsWith("bplist00"); }

std::optional<Value> readBinaryPropertyList(const QByteArray& bytes, QString* error) {
  return Reader(bytes).read(error);
}

}  // namespace qd
