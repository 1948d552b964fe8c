// Exact decimal numbers for money and rates.
//
// A Decimal is mantissa × 10^exponent with a signed 128-bit mantissa of at most
// 38 significant digits. Every amount of the system is one of these end to end:
// no value ever passes through double on its way from text to text.
//
// Results that need more than 38 digits are rounded to 38 significant digits,
// half away from zero (the one rounding rule of the whole system). Invalid input,
// division by zero and overflow give NaN, which compares unequal to everything,
// itself included, and spreads through arithmetic.

#ifndef QUILLDESK_PLATFORM_KIT_DECIMAL_H_
#define QUILLDESK_PLATFORM_KIT_DECIMAL_H_

#include <QString>
#include <QStringView>

#include <compare>
#include <cstdint>
#include <optional>

namespace qd {

class Decimal {
 public:
  static constexpr int kMaxDigits = 38;

  // Zero.
  constexpr Decimal() = default;
  Decimal(int64_t value);  // NOLINT: integers convert implicitly, as in arithmetic.

  static Decimal nan();
  // mantissa × 10^exponent, normalised to at most 38 digits.
  static Decimal fromParts(__int128 mantissa, int exponent);

  // Reads "-12.50", "+3", ".5", "1e3", "1.5E-2": an optional sign, digits with at most one
  // "." and an optional exponent. No grouping, no blanks, no other separator. Anything else
  // gives nullopt. More than 38 significant digits are rounded.
  static std::optional<Decimal> fromString(QStringView text);
  // Like fromString, but gives NaN for text that is no number.
  static Decimal parse(QStringView text);
  // The exact decimal value of the shortest text that reads back as `value`
  // (0.1 gives 0.1, not 0.1000000000000000055...). NaN and infinities give NaN.
  static Decimal fromDouble(double value);

  bool isNaN() const { return nan_; }
  bool isZero() const { return !nan_ && mantissa_ == 0; }
  bool isNegative() const { return !nan_ && mantissa_ < 0; }
  // True when the value has no fraction digits.
  bool isInteger() const;

  // Plain notation, "." as separator, no grouping, no exponent, no trailing zeros,
  // "-" for negatives, "0" for zero; "NaN" for NaN. -3.80 gives "-3.8".
  QString toString() const;
  // Like toString, but with exactly `places` fraction digits after rounding
  // (toFixed(2) of 3.455 is "3.46", of 7 is "7.00").
  QString toFixed(int places) const;
  double toDouble() const;
  // The value rounded to an integer; nullopt for NaN or when it does not fit.
  std::optional<int64_t> toInt64() const;

  // Rounded to `places` fraction digits (negative places round to tens, hundreds...),
  // half away from zero: 3.455 → 3.46, -3.455 → -3.46, 2.5 → 3 at 0 places.
  Decimal rounded(int places) const;
  // rounded(2): the system's rounding of money to cents.
  Decimal twoDigits() const { return rounded(2); }

  Decimal operator-() const;
  Decimal abs() const;
  friend Decimal operator+(const Decimal& a, const Decimal& b);
  friend Decimal operator-(const Decimal& a, const Decimal& b);
  friend Decimal operator*(const Decimal& a, const Decimal& b);
  // Quotient to 38 significant digits; division by zero gives NaN.
  friend Decimal operator/(const Decimal& a, const Decimal& b);
  Decimal& operator+=(const Decimal& b) { return *this = *this + b; }
  Decimal& operator-=(const Decimal& b) { return *this = *this - b; }
  Decimal& operator*=(const Decimal& b) { return *this = *this * b; }
  Decimal& operator/=(const Decimal& b) { return *this = *this / b; }

  // Numeric comparison: 1.50 == 1.5. NaN is unordered.
  friend bool operator==(const Decimal& a, const Decimal& b);
  friend std::partial_ordering operator<=>(const Decimal& a, const Decimal& b);

  // The stored form, normalised: no trailing zeros in the mantissa (zero has exponent 0).
  __int128 mantissa() const { return mantissa_; }
  int exponent() const { return exponent_; }

 private:
  __int128 mantissa_ = 0;
  int exponent_ = 0;
  bool nan_ = false;
};

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_KIT_DECIMAL_H_
