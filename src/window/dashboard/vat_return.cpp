/*
 * Adds up the bookings and lays the result out as the property list of the VAT return. vatReturn()
 * goes through the documents once for the span of dates and the sums, then works back from the tax
 * at 19 and 7 percent to the net amounts. What those rates do not explain goes into the remaining
 * codes. Nothing is kept between calls.
 */
#include "window/dashboard/vat_return.h"

#include "platform/kit/dates.h"

namespace qd {

namespace {

// Cuts the decimal text at its point, which rounds towards zero for both signs: "-12.7" becomes
// "-12". Text without a point means the amount is whole already.
Decimal truncated(const Decimal& amount) {
  const QString text = amount.toString();
  const qsizetype point = text.indexOf(QLatin1Char('.'));
  return point < 0 ? amount : Decimal::parse(QStringView(text).left(point));
}

// The net amount that carries the tax at the rate, in whole units.
Decimal netBase(const Decimal& tax, int rate) { return truncated(tax * Decimal(100) / Decimal(rate)); }

}  // namespace

QString vatPeriod(const QDateTime& earliest, const QDateTime& latest) {
  // The years are compared first; otherwise January of two different years would pass as one
  // month.
  if (!earliest.isValid() || !latest.isValid() || yearOfCommonEra(earliest) != yearOfCommonEra(latest)) return {};
  const int first = monthOfYear(earliest);
  const int last = monthOfYear(latest);
  if (first == last) return QString::number(first);
  // Months 4 to 6 give quarter 2 and so "42". March to April spans quarters 1 and 2 and falls
  // through to the empty text.
  const int quarter = (first - 1) / 3 + 1;
  if (quarter == (last - 1) / 3 + 1) return QString::number(40 + quarter);
  return {};
}

QString formatDecimalNumber(const std::optional<Decimal>& amount) {
  if (!amount || amount->isNaN()) return QStringLiteral("0,00");
  return amount->toFixed(2).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString wholeUnitsText(const Decimal& amount) {
  const Decimal whole = truncated(amount);
  // An amount such as -0.5 is cut to "-0"; the test makes sure that it shows as "0".
  return whole.isZero() ? QStringLiteral("0") : whole.toString();
}

Value vatReturn(const std::vector<DashboardDocument>& documents) {
  QDateTime earliest, latest;
  Decimal tax19, tax7, creditNet, creditTax, otherTax;
  for (const DashboardDocument& document : documents) {
    const QDateTime& date = document.significantDate;
    // A document without a date does not widen the span, but its amounts still count below.
    if (date.isValid()) {
      if (!earliest.isValid() || date < earliest) earliest = date;
      if (!latest.isValid() || date > latest) latest = date;
    }
    // Of a document that is not a credit only the tax is used, for code 66.
    if (!document.credit) {
      otherTax += document.tax.value_or(Decimal());
      continue;
    }
    const TaxAmountMap lines = document.taxDetails();
    const auto rate = [&](const char* key) {
      const auto found = lines.find(QString::fromLatin1(key));
      return found == lines.end() ? Decimal() : found->second;
    };
    tax19 += rate("19");
    tax7 += rate("7");
    creditNet += document.net.value_or(Decimal());
    creditTax += document.tax.value_or(Decimal());
  }
  // A tax of 19.05 at 19 percent gives 1905 / 19 = 100.26, cut to 100.
  const Decimal base19 = tax19.isZero() ? Decimal() : netBase(tax19, 19);
  const Decimal base7 = tax7.isZero() ? Decimal() : netBase(tax7, 7);
  ValueObject codes;
  if (!tax19.isZero()) codes.emplace(QStringLiteral("81"), Value(wholeUnitsText(base19)));
  if (!tax7.isZero()) codes.emplace(QStringLiteral("86"), Value(wholeUnitsText(base7)));
  // With a net of 1500 and taxes of 190 and 14, the bases are 1000 and 200, which leaves 300.
  if (!creditNet.isZero()) codes.emplace(QStringLiteral("35"), Value(wholeUnitsText(creditNet - base7 - base19)));
  // The condition looks at the whole credit tax, not the difference, so "0,00" is written when the
  // two rates explain all of it.
  if (!creditTax.isZero()) codes.emplace(QStringLiteral("36"), Value(formatDecimalNumber(creditTax - tax7 - tax19)));
  codes.emplace(QStringLiteral("66"), Value(formatDecimalNumber(otherTax)));
  // For dates in two different years the year is that of the latest one, while the period stays
  // empty.
  return Value{
      {"Ersteller", Value(QStringLiteral("Ledra"))},
      {"UStVA", Value{{"Berichtigung", Value(false)},
                      {"Kennziffern", Value(std::move(codes))},
                      {"Veranlagungsjahr",
                       Value(latest.isValid() ? QString::number(yearOfCommonEra(latest)) : QString())},
                      {"Voranmeldungszeitraum", Value(vatPeriod(earliest, latest))}}},
  };
}

}  // namespace qd
