/*
 * Does decimal arithmetic on values held as mantissa × 10^exponent, with at most 38 digits and a
 * NaN flag. Parsing and the arithmetic operators gather their digits in a WideInteger and hand
 * them to roundedDecimal, which rounds, strips trailing zeros and checks the exponent range;
 * fromParts takes a shortcut for parts that already have that form. Since each number then has one
 * representation, equality can compare fields and isInteger can look at the exponent alone. NaN
 * operands make the arithmetic results NaN.
 */
#include "platform/kit/decimal.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace qd {
namespace {

using u128 = unsigned __int128;

// Larger exponents give NaN; values below 10^-kMaxExponent are rounded to that unit.
constexpr int64_t kMaxExponent = 10000;
// Summands further apart than this many digits leave the larger one unchanged: the smaller
// stays below a tenth of the larger one's last digit, so no rounding can reach it.
constexpr int64_t kMaxAlignment = 78;

// 10^0 to 10^38. The last entry still fits 128 bits, even signed ones (2^127 is about 1.7 ×
// 10^38), so a mantissa below it can carry a sign.
constexpr std::array<u128, Decimal::kMaxDigits + 1> kPowersOfTen = [] {
  std::array<u128, Decimal::kMaxDigits + 1> powers{};
  powers[0] = 1;
  for (size_t i = 1; i < powers.size(); ++i) powers[i] = powers[i - 1] * 10;
  return powers;
}();
constexpr u128 kMantissaLimit = kPowersOfTen[Decimal::kMaxDigits];

// Converts before negating: the most negative __int128 has no positive counterpart, while the
// unsigned negation gives 2^127.
u128 magnitude(__int128 value) { return value < 0 ? -static_cast<u128>(value) : static_cast<u128>(value); }

// Zero counts as one digit. The bound on digits keeps the index inside the table, so values from
// 10^38 up give 39.
int digitCount(u128 value) {
  int digits = 1;
  while (digits < Decimal::kMaxDigits + 1 && value >= kPowersOfTen[digits]) ++digits;
  return digits;
}

// An unsigned integer of up to 126 decimal digits in base-10^18 limbs, least significant first: wide
// enough for the exact product of two mantissas and for the exact sum of two aligned ones, so every
// result is rounded once, from its exact value.
class WideInteger {
 public:
  WideInteger() = default;
  // Fills at most three limbs, as 2^128 is below 10^54.
  explicit WideInteger(u128 value) {
    for (size_t i = 0; value != 0; ++i) {
      limbs_[i] = static_cast<uint64_t>(value % kBase);
      value /= kBase;
    }
  }

  // Zero has no digits here, unlike in the free function of the same name. Limbs {0, 1} stand for
  // 10^18 and give 1 × 18 + 1 = 19.
  int digitCount() const {
    for (int i = kLimbs - 1; i >= 0; --i) {
      if (limbs_[i] == 0) continue;
      int digits = 1;
      for (uint64_t limb = limbs_[i]; limb >= 10; limb /= 10) ++digits;
      return i * kLimbDigits + digits;
    }
    return 0;
  }

  // The decimal digit at `index`, 0 being the units.
  int digitAt(int64_t index) const {
    // Index 20 lies in limb 1, where two divisions by ten bring it to the units.
    uint64_t limb = limbs_[index / kLimbDigits];
    for (int64_t i = index % kLimbDigits; i > 0; --i) limb /= 10;
    return static_cast<int>(limb % 10);
  }

  // Multiplied by 10^digits; the caller keeps the result within the width.
  WideInteger shiftedLeft(int64_t digits) const {
    // Whole limbs move by index and the rest by multiplication: 20 digits are one limb and a
    // factor of 100. Whatever passes the top limb is lost.
    WideInteger result;
    const int64_t limbShift = digits / kLimbDigits;
    const uint64_t factor = static_cast<uint64_t>(kPowersOfTen[digits % kLimbDigits]);
    u128 carry = 0;
    for (int64_t i = 0; i + limbShift < kLimbs; ++i) {
      const u128 product = static_cast<u128>(limbs_[i]) * factor + carry;
      result.limbs_[i + limbShift] = static_cast<uint64_t>(product % kBase);
      carry = product / kBase;
    }
    return result;
  }

  // Divided by 10^digits, truncated.
  WideInteger shiftedRight(int64_t digits) const {
    WideInteger result;
    const int64_t limbShift = digits / kLimbDigits;
    const uint64_t divisor = static_cast<uint64_t>(kPowersOfTen[digits % kLimbDigits]);
    uint64_t remainder = 0;
    // Runs from the top limb down, as each remainder becomes the leading part of the limb below.
    // It is smaller than the divisor, so each quotient stays below kBase.
    for (int64_t i = kLimbs - 1; i >= limbShift; --i) {
      const u128 part = static_cast<u128>(remainder) * kBase + limbs_[i];
      result.limbs_[i - limbShift] = static_cast<uint64_t>(part / divisor);
      remainder = static_cast<uint64_t>(part % divisor);
    }
    return result;
  }

  // The value when it has at most 38 digits.
  u128 toU128() const { return (static_cast<u128>(limbs_[2]) * kBase + limbs_[1]) * kBase + limbs_[0]; }

  friend WideInteger operator+(const WideInteger& a, const WideInteger& b) {
    WideInteger sum;
    uint64_t carry = 0;
    for (int i = 0; i < kLimbs; ++i) {
      // Two limbs and a carry stay below 2 × 10^18, which fits 64 bits, and the carry is at most
      // 1.
      const uint64_t limb = a.limbs_[i] + b.limbs_[i] + carry;
      carry = limb >= kBase ? 1 : 0;
      sum.limbs_[i] = limb - carry * kBase;
    }
    return sum;
  }

  // a - b for a >= b.
  friend WideInteger operator-(const WideInteger& a, const WideInteger& b) {
    WideInteger difference;
    uint64_t borrow = 0;
    for (int i = 0; i < kLimbs; ++i) {
      const uint64_t subtrahend = b.limbs_[i] + borrow;
      borrow = a.limbs_[i] < subtrahend ? 1 : 0;
      // Adds the borrowed kBase before subtracting, so the unsigned result stays within 0 to kBase
      // - 1. With a < b a borrow would be left over at the top and lost.
      difference.limbs_[i] = a.limbs_[i] + borrow * kBase - subtrahend;
    }
    return difference;
  }

  friend WideInteger operator*(const WideInteger& a, const WideInteger& b) {
    WideInteger product;
    // Schoolbook multiplication. A limb product plus the limb already there plus the carry is at
    // most kBase² - 1, so part cannot overflow.
    for (int i = 0; i < kLimbs; ++i) {
      if (a.limbs_[i] == 0) continue;
      u128 carry = 0;
      for (int j = 0; i + j < kLimbs; ++j) {
        const u128 part = static_cast<u128>(a.limbs_[i]) * b.limbs_[j] + product.limbs_[i + j] + carry;
        product.limbs_[i + j] = static_cast<uint64_t>(part % kBase);
        carry = part / kBase;
      }
    }
    return product;
  }

  // The highest differing limb decides, which holds because every limb is below kBase.
  friend std::strong_ordering operator<=>(const WideInteger& a, const WideInteger& b) {
    for (int i = kLimbs - 1; i >= 0; --i) {
      if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] <=> b.limbs_[i];
    }
    return std::strong_ordering::equal;
  }

 private:
  static constexpr int kLimbs = 7;
  static constexpr int kLimbDigits = 18;
  // Limbs of 10^19 would fit 64 bits too, but the sum of two of them would not.
  static constexpr uint64_t kBase = 1'000'000'000'000'000'000;

  std::array<uint64_t, kLimbs> limbs_{};
};

// `value` without its last `digits` digits, rounded half away from zero. That rounding depends on the
// first dropped digit alone, so no digits beyond it are ever needed.
WideInteger droppingDigits(const WideInteger& value, int64_t digits) {
  // Needs digits >= 1. When more digits go than there are, the first dropped one is an implied
  // zero, so the result is zero. When exactly all go, it can still round up: 7 without its last
  // digit gives 1.
  if (digits > value.digitCount()) return WideInteger();
  const bool roundUp = value.digitAt(digits - 1) >= 5;
  const WideInteger kept = value.shiftedRight(digits);
  return roundUp ? kept + WideInteger(1) : kept;
}

// ±value × 10^exponent rounded to 38 digits and to the smallest unit; NaN beyond the largest exponent.
Decimal roundedDecimal(bool negative, WideInteger value, int64_t exponent) {
  const int digits = value.digitCount();
  // Takes the larger of two needs, digits beyond 38 and places below the smallest unit, so that
  // one rounding serves both. An exponent of -10003 asks for at least 3 digits to go.
  const int64_t excess = std::max<int64_t>(digits - Decimal::kMaxDigits, -kMaxExponent - exponent);
  if (excess > 0) {
    value = droppingDigits(value, excess);
    exponent += excess;
    if (value.digitCount() > Decimal::kMaxDigits) {  // 99.9…95 became 10^38
      value = value.shiftedRight(1);
      ++exponent;
    }
  }
  u128 mantissa = value.toU128();
  // Must come before the loop, which would never end on zero. Returning here also drops the sign,
  // so there is no negative zero.
  if (mantissa == 0) return Decimal();
  // 1500 × 10^-2 becomes 15 × 10^0. This raises the exponent, so the range check has to follow it.
  while (mantissa % 10 == 0) {
    mantissa /= 10;
    ++exponent;
  }
  if (exponent > kMaxExponent) return Decimal::nan();
  const auto signedMantissa = static_cast<__int128>(mantissa);
  // These parts meet the shortcut condition of fromParts, so the two functions do not call each
  // other endlessly.
  return Decimal::fromParts(negative ? -signedMantissa : signedMantissa, static_cast<int>(exponent));
}

// The next digit of a long division, floor(10 × remainder / divisor), updating the remainder. Adds the
// remainder ten times because 10 × remainder can exceed 128 bits.
int nextQuotientDigit(u128& remainder, u128 divisor) {
  // The sum and the remainder are each below the divisor before an addition, so one subtraction
  // per step is enough, and with divisors below 10^38 the sum stays under 2 × 10^38. For 1 / 3 the
  // ten additions give digit 3 and remainder 1.
  u128 scaled = 0;
  int digit = 0;
  for (int i = 0; i < 10; ++i) {
    scaled += remainder;
    if (scaled >= divisor) {
      scaled -= divisor;
      ++digit;
    }
  }
  remainder = scaled;
  return digit;
}

// The loop body runs at least once, so zero gives "0" and not an empty text.
std::string digitText(u128 value) {
  std::string text;
  do {
    text.insert(text.begin(), static_cast<char>('0' + static_cast<int>(value % 10)));
    value /= 10;
  } while (value != 0);
  return text;
}

// Plain notation with at least `fractionDigits` digits after the point.
QString plainText(__int128 mantissa, int exponent, int fractionDigits) {
  std::string digits = digitText(magnitude(mantissa));
  std::string text = mantissa < 0 ? "-" : "";
  if (exponent >= 0) {
    text += digits;
    text.append(static_cast<size_t>(exponent), '0');
  } else {
    const size_t fraction = static_cast<size_t>(-static_cast<int64_t>(exponent));
    // Pads so that one digit is left before the point: 5 × 10^-3 becomes "0005" and then "0.005".
    if (digits.size() <= fraction) digits.insert(0, fraction + 1 - digits.size(), '0');
    text += digits.substr(0, digits.size() - fraction);
    text += '.';
    text += digits.substr(digits.size() - fraction);
    // Digits already written count towards the minimum: 1.5 with two places needs one more zero.
    fractionDigits -= static_cast<int>(fraction);
  }
  if (fractionDigits > 0) {
    // With a negative exponent the point is already there.
    if (exponent >= 0) text += '.';
    text.append(static_cast<size_t>(fractionDigits), '0');
  }
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// The magnitude order of ma × 10^ea against mb × 10^eb.
std::strong_ordering compareMagnitudes(u128 ma, int ea, u128 mb, int eb) {
  // The position of the leading digit decides most cases without scaling. 12 × 10^3 and 9 × 10^4
  // both reach position 5, so the second is scaled to 90 × 10^3 and 12 is compared with 90.
  const int64_t leadingA = static_cast<int64_t>(digitCount(ma)) + ea;
  const int64_t leadingB = static_cast<int64_t>(digitCount(mb)) + eb;
  if (leadingA != leadingB) return leadingA <=> leadingB;
  // Same leading digit position: the one with more digits has the smaller exponent, and scaling
  // the other one to it keeps it within 38 digits.
  if (ea > eb) ma *= kPowersOfTen[ea - eb];
  if (eb > ea) mb *= kPowersOfTen[eb - ea];
  return ma <=> mb;
}

int signOf(const Decimal& value) { return value.isZero() ? 0 : (value.isNegative() ? -1 : 1); }

}  // namespace

// Through fromParts, so 100 is stored as 1 × 10^2.
Decimal::Decimal(int64_t value) : Decimal(fromParts(value, 0)) {}

Decimal Decimal::nan() {
  Decimal value;
  value.nan_ = true;
  return value;
}

Decimal Decimal::fromParts(__int128 mantissa, int exponent) {
  const u128 size = magnitude(mantissa);
  // Zero fails the trailing-digit test and takes the long way, which gives it its single form.
  if (size < kMantissaLimit && size % 10 != 0 && exponent >= -kMaxExponent && exponent <= kMaxExponent) {
    Decimal value;
    value.mantissa_ = mantissa;
    value.exponent_ = exponent;
    return value;
  }
  return roundedDecimal(mantissa < 0, WideInteger(size), exponent);
}

std::optional<Decimal> Decimal::fromString(QStringView text) {
  const qsizetype length = text.size();
  qsizetype i = 0;
  bool negative = false;
  if (i < length && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';

  // The first 38 significant digits, then the first dropped one, which alone decides the rounding.
  u128 mantissa = 0;
  int significantDigits = 0;
  int firstDroppedDigit = -1;
  int64_t exponent = 0;
  bool anyDigit = false;
  bool seenPoint = false;
  for (; i < length; ++i) {
    const char16_t c = text[i].unicode();
    if (c == u'.') {
      if (seenPoint) return std::nullopt;
      seenPoint = true;
      continue;
    }
    if (c < u'0' || c > u'9') break;
    anyDigit = true;
    const int digit = c - u'0';
    if (significantDigits < kMaxDigits) {
      mantissa = mantissa * 10 + static_cast<unsigned>(digit);
      // Leading zeros use up none of the 38 digits but still move the exponent after the point:
      // "0.0012" gives mantissa 12 and exponent -4.
      if (mantissa != 0) ++significantDigits;
      if (seenPoint) --exponent;
    } else {
      if (firstDroppedDigit < 0) firstDroppedDigit = digit;
      // A dropped digit before the point still counts as a place, while one after it changes
      // nothing.
      if (!seenPoint) ++exponent;
    }
  }
  // Refuses "", "-" and ".", but lets "5." and ".5" through.
  if (!anyDigit) return std::nullopt;

  if (i < length) {
    if (text[i] != u'e' && text[i] != u'E') return std::nullopt;
    ++i;
    bool negativeExponent = false;
    if (i < length && (text[i] == u'+' || text[i] == u'-')) negativeExponent = text[i++] == u'-';
    // Refuses "1e" and "1e+".
    if (i == length) return std::nullopt;
    // Saturates far beyond the exponent range, which then gives NaN or zero.
    constexpr int64_t kExponentCap = int64_t{1} << 40;
    int64_t written = 0;
    for (; i < length; ++i) {
      const char16_t c = text[i].unicode();
      if (c < u'0' || c > u'9') return std::nullopt;
      written = std::min(written * 10 + (c - u'0'), kExponentCap);
    }
    exponent += negativeExponent ? -written : written;
  }

  WideInteger digits(mantissa);
  if (firstDroppedDigit >= 0) {
    // Puts the dropped digit back as the 39th, so that roundedDecimal removes it again with the
    // usual rounding.
    digits = digits.shiftedLeft(1) + WideInteger(static_cast<u128>(firstDroppedDigit));
    --exponent;
  }
  return roundedDecimal(negative, digits, exponent);
}

Decimal Decimal::parse(QStringView text) { return fromString(text).value_or(nan()); }

Decimal Decimal::fromDouble(double value) {
  if (!std::isfinite(value)) return nan();
  char buffer[64];
  // Without a precision, to_chars writes the shortest text that reads back as the same double, so
  // 0.1 becomes exactly 0.1 and not its long binary expansion. It may use an exponent, which
  // fromString reads.
  const std::to_chars_result written = std::to_chars(buffer, buffer + sizeof buffer, value);
  return parse(QString::fromLatin1(buffer, written.ptr - buffer));
}

// Trailing zeros are stripped, so a negative exponent means a fraction that is not zero.
bool Decimal::isInteger() const { return !nan_ && exponent_ >= 0; }

QString Decimal::toString() const {
  if (nan_) return QStringLiteral("NaN");
  return plainText(mantissa_, exponent_, 0);
}

QString Decimal::toFixed(int places) const {
  // Rounds first, then pads: 1.005 with two places gives "1.01", and 2 gives "2.00". Negative
  // places round to tens or hundreds and print no fraction.
  const Decimal value = rounded(places);
  if (value.nan_) return QStringLiteral("NaN");
  return plainText(value.mantissa_, value.exponent_, std::max(places, 0));
}

double Decimal::toDouble() const {
  if (nan_) return std::numeric_limits<double>::quiet_NaN();
  // Goes through text so that from_chars rounds once to the nearest double; scaling by powers of
  // ten in floating point could round several times.
  const std::string text = (mantissa_ < 0 ? "-" : "") + digitText(magnitude(mantissa_)) + "e" +
                           std::to_string(exponent_);
  double value = 0;
  const std::from_chars_result read = std::from_chars(text.data(), text.data() + text.size(), value);
  if (read.ec == std::errc::result_out_of_range) {
    // from_chars leaves value alone when out of range, so the exponent tells the two cases apart:
    // a mantissa below 10^38 can overflow a double only with a positive exponent and underflow
    // only with a negative one.
    value = exponent_ > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return mantissa_ < 0 ? -value : value;
  }
  return value;
}

std::optional<int64_t> Decimal::toInt64() const {
  // A fraction is rounded half away from zero, not refused: 2.5 gives 3.
  const Decimal value = rounded(0);
  if (value.nan_) return std::nullopt;
  // More than 19 digits cannot fit. Testing this first keeps the table index and the product below
  // in range; the exact limits are checked afterwards.
  if (digitCount(magnitude(value.mantissa_)) + value.exponent_ > std::numeric_limits<int64_t>::digits10 + 1) {
    return std::nullopt;
  }
  const __int128 integer = value.mantissa_ * static_cast<__int128>(kPowersOfTen[value.exponent_]);
  if (integer < std::numeric_limits<int64_t>::min() || integer > std::numeric_limits<int64_t>::max()) {
    return std::nullopt;
  }
  return static_cast<int64_t>(integer);
}

Decimal Decimal::rounded(int places) const {
  const int64_t unit = -static_cast<int64_t>(places);
  if (nan_ || exponent_ >= unit) return *this;
  // Places may be negative: 1250 is 125 × 10^1, and rounding to -2 places drops one digit, giving
  // 13 × 10^2.
  const int64_t dropped = unit - exponent_;
  return roundedDecimal(mantissa_ < 0, droppingDigits(WideInteger(magnitude(mantissa_)), dropped), unit);
}

Decimal Decimal::operator-() const {
  Decimal value = *this;
  value.mantissa_ = -mantissa_;
  return value;
}

Decimal Decimal::abs() const { return isNegative() ? -*this : *this; }

Decimal operator+(const Decimal& a, const Decimal& b) {
  if (a.nan_ || b.nan_) return Decimal::nan();
  // Needed before the alignment test: a zero with the higher exponent would otherwise be returned
  // in place of a very small summand.
  if (a.isZero()) return b;
  if (b.isZero()) return a;
  __int128 sameUnitSum = 0;
  // Amounts in the same unit (cents) are the common case and need no wide arithmetic.
  if (a.exponent_ == b.exponent_ && !__builtin_add_overflow(a.mantissa_, b.mantissa_, &sameUnitSum)) {
    // Two mantissas below 10^38 can add up to more than 2^127, in which case the wide path takes
    // over.
    return Decimal::fromParts(sameUnitSum, a.exponent_);
  }
  const Decimal& high = a.exponent_ >= b.exponent_ ? a : b;
  const Decimal& low = a.exponent_ >= b.exponent_ ? b : a;
  const int64_t alignment = static_cast<int64_t>(high.exponent_) - low.exponent_;
  if (alignment > kMaxAlignment) return high;

  // Brings both to the lower unit: 1.5 + 0.25 becomes 150 + 25 in hundredths. At most 38 + 78 =
  // 116 digits arise, within the width.
  const WideInteger highDigits = WideInteger(magnitude(high.mantissa_)).shiftedLeft(alignment);
  const WideInteger lowDigits(magnitude(low.mantissa_));
  const bool highNegative = high.mantissa_ < 0;
  const bool lowNegative = low.mantissa_ < 0;
  if (highNegative == lowNegative) return roundedDecimal(highNegative, highDigits + lowDigits, low.exponent_);
  // Subtraction needs the larger magnitude first, and the result takes that one's sign.
  if (highDigits >= lowDigits) return roundedDecimal(highNegative, highDigits - lowDigits, low.exponent_);
  return roundedDecimal(lowNegative, lowDigits - highDigits, low.exponent_);
}

Decimal operator-(const Decimal& a, const Decimal& b) { return a + -b; }

Decimal operator*(const Decimal& a, const Decimal& b) {
  if (a.nan_ || b.nan_) return Decimal::nan();
  // At most 76 digits, so the product is exact until the rounding.
  const WideInteger product = WideInteger(magnitude(a.mantissa_)) * WideInteger(magnitude(b.mantissa_));
  return roundedDecimal(a.isNegative() != b.isNegative(), product,
                        static_cast<int64_t>(a.exponent_) + b.exponent_);
}

Decimal operator/(const Decimal& a, const Decimal& b) {
  // Division by zero gives NaN, also for 0 / 0; there is no infinity.
  if (a.nan_ || b.nan_ || b.isZero()) return Decimal::nan();
  const u128 dividend = magnitude(a.mantissa_);
  const u128 divisor = magnitude(b.mantissa_);
  // Long division until the quotient has 38 digits, plus the next digit for the rounding.
  u128 quotient = dividend / divisor;
  u128 remainder = dividend % divisor;
  int64_t exponent = static_cast<int64_t>(a.exponent_) - b.exponent_;
  // Ends early when the division comes out even: 1 / 8 collects 1, 2 and 5 and leaves exponent -3.
  while (remainder != 0 && quotient < kPowersOfTen[Decimal::kMaxDigits - 1]) {
    quotient = quotient * 10 + static_cast<unsigned>(nextQuotientDigit(remainder, divisor));
    --exponent;
  }
  WideInteger digits(quotient);
  if (remainder != 0) {
    // For 2 / 3 the quotient holds 38 sixes and this digit is another 6, so the last place rounds
    // up to 7.
    digits = digits.shiftedLeft(1) + WideInteger(static_cast<u128>(nextQuotientDigit(remainder, divisor)));
    --exponent;
  }
  return roundedDecimal(a.isNegative() != b.isNegative(), digits, exponent);
}

bool operator==(const Decimal& a, const Decimal& b) {
  // NaN equals nothing, itself included.
  return !a.nan_ && !b.nan_ && a.mantissa_ == b.mantissa_ && a.exponent_ == b.exponent_;
}

std::partial_ordering operator<=>(const Decimal& a, const Decimal& b) {
  if (a.nan_ || b.nan_) return std::partial_ordering::unordered;
  const int signA = signOf(a);
  const int signB = signOf(b);
  // Different signs settle the order, and two zeros are equal; only values of the same sign need
  // their sizes compared.
  if (signA != signB || signA == 0) return signA <=> signB;
  const std::strong_ordering sizes =
      compareMagnitudes(magnitude(a.mantissa_), a.exponent_, magnitude(b.mantissa_), b.exponent_);
  // Among negatives the larger size is the smaller value, so the order is reversed: -3 < -2.
  return signA > 0 ? sizes : 0 <=> sizes;
}

}  // namespace qd
