/*
 * Defines how dates, currencies, unique ids, counters and tags are printed and offered, and the
 * table that makes a token of a kind from its archive name. Apart from tags, which have no options
 * here, each kind builds its menu with sampleFilledOption, which prints the kind's sample through
 * the same stringForValue that rendering uses, so menu and output agree. An option a kind does not
 * know is no error: it prints the default form.
 */
#include "model/tokens/vx_token_kinds.h"

#include <QCollator>
#include <QHash>
#include <QLocale>
#include <QStringList>

#include <algorithm>

#include "model/document_services.h"
#include "model/tokens/token_sample.h"
#include "platform/kit/currency_names.h"
#include "platform/kit/date_pattern.h"
#include "platform/kit/dates.h"
#include "platform/kit/value_text.h"

namespace qd {

// Date.

QString VXTokenDate::className() const { return QStringLiteral("VXTokenDate"); }

// The order matters: the first entry counts as the default, which displayString leaves
// unmentioned, and it has to match what stringForValue prints without option.
std::optional<std::vector<TokenOption>> VXTokenDate::options() const {
  return std::vector<TokenOption>{
      sampleFilledOption(QStringLiteral("iso"), QStringLiteral("ISO: %@")),
      sampleFilledOption(QStringLiteral("short"), QStringLiteral("Localized: %@")),
      sampleFilledOption(QStringLiteral("year"), QStringLiteral("Year: %@")),
      sampleFilledOption(QStringLiteral("month"), QStringLiteral("Month: %@")),
      sampleFilledOption(QStringLiteral("day"), QStringLiteral("Day: %@")),
      sampleFilledOption(QStringLiteral("week"), QStringLiteral("Week: %@")),
      sampleFilledOption(QStringLiteral("weekday"), QStringLiteral("Weekday: %@")),
      sampleFilledOption(QStringLiteral("quarter"), QStringLiteral("Quarter: %@")),
  };
}

std::optional<QString> VXTokenDate::stringForValue(const Value& value, const std::optional<QString>& option) const {
  // Anything but a valid date prints nothing, so the token drops out of the rendered text.
  if (!value.isDate() || !value.toDate().isValid()) return std::nullopt;
  const QDateTime date = value.toDate();
  if (option == QStringLiteral("short")) return documentServices()->formatShortDate(date);
  // Stored by older versions; no longer offered.
  if (option == QStringLiteral("relative")) return documentServices()->formatRelativeDate(date);
  // "iso" is missing on purpose of the lookup below: it takes the same fallback as no option or an
  // unknown one. For 5 March 2024, "month" gives "03" and "iso" gives "2024-03-05".
  static const QHash<QString, QString> patterns{
      {QStringLiteral("year"), QStringLiteral("yyyy")},  {QStringLiteral("month"), QStringLiteral("MM")},
      {QStringLiteral("day"), QStringLiteral("dd")},     {QStringLiteral("week"), QStringLiteral("ww")},
      {QStringLiteral("weekday"), QStringLiteral("EEEE")}, {QStringLiteral("quarter"), QStringLiteral("qq")},
  };
  return formatDatePattern(date, patterns.value(option.value_or(QString()), QStringLiteral("yyyy-MM-dd")));
}

// Independent of the token's key, unlike the base version, so the menu has a date to show even for
// a key the sample object lacks.
Value VXTokenDate::sampleValue() const { return Value(Clock::now()); }

// Currency.

QString VXTokenCurrency::className() const { return QStringLiteral("VXTokenCurrency"); }

std::optional<std::vector<TokenOption>> VXTokenCurrency::options() const {
  return std::vector<TokenOption>{
      sampleFilledOption(QStringLiteral("default"), QStringLiteral("Default: %@")),
      sampleFilledOption(kCurrencyNameOption, QStringLiteral("Name: %@")),
      sampleFilledOption(kCurrencySymbolOption, QStringLiteral("Symbol: %@")),
  };
}

// Expects a currency code. The name and symbol options look it up; "default", no option and
// unknown ones print the code itself.
std::optional<QString> VXTokenCurrency::stringForValue(const Value& value,
                                                       const std::optional<QString>& option) const {
  const std::optional<QString> code = toString(value);
  if (!code) return std::nullopt;
  if (option == kCurrencyNameOption) return currencyDisplayName(*code);
  if (option == kCurrencySymbolOption) return currencySymbol(*code);
  return code;
}

Value VXTokenCurrency::sampleValue() const { return Value("EUR"); }

// Unique id.

QString VXTokenUID::className() const { return QStringLiteral("VXTokenUID"); }

std::optional<std::vector<TokenOption>> VXTokenUID::options() const {
  return std::vector<TokenOption>{
      sampleFilledOption(QStringLiteral("long"), QStringLiteral("Long: %@")),
      sampleFilledOption(QStringLiteral("short"), QStringLiteral("Short: %@")),
  };
}

// The short form is the last six characters, or the whole id if it has fewer. The sample below
// shortens to "d4027e".
std::optional<QString> VXTokenUID::stringForValue(const Value& value, const std::optional<QString>& option) const {
  const std::optional<QString> uid = toString(value);
  if (!uid || option != QStringLiteral("short")) return uid;
  return uid->right(6);
}

// A fixed id, so the menu reads the same each time it is built, whereas tokenSample makes a new
// one per call.
Value VXTokenUID::sampleValue() const { return Value("08105834d80b4c6c9cf5027b6cd4027e"); }

// Counter.

QString VXTokenCounter::className() const { return QStringLiteral("VXTokenCounter"); }

// The option id is the minimum number of digits, and the titles are the padded samples themselves:
// a counter of 7 is offered as "7", "07", "007" and so on up to "0000000007".
std::optional<std::vector<TokenOption>> VXTokenCounter::options() const {
  std::vector<TokenOption> list;
  for (int digits = 1; digits <= 10; ++digits)
    list.push_back(sampleFilledOption(QString::number(digits), QStringLiteral("%@")));
  return list;
}

std::optional<QString> VXTokenCounter::stringForValue(const Value& value,
                                                      const std::optional<QString>& option) const {
  const std::optional<int64_t> number = value.asInt();
  // A value that is no integer is printed as plain text, without padding.
  if (!number) return toString(value);
  const int digits = toInt(option.value_or(QString()));
  // One digit needs no padding, and widths outside the offered range are ignored, so both print
  // the bare number. Otherwise 42 with option "5" becomes "00042", and 12345 with option "3" stays
  // "12345".
  if (digits < 2 || digits > 10) return QString::number(*number);
  // A longer number is never cut.
  return QStringLiteral("%1").arg(*number, digits, 10, QLatin1Char('0'));
}

// The library's actual counter, so the menu shows how the current number would look.
Value VXTokenCounter::sampleValue() const { return Value(currentReferenceCounter()); }

// Tags.

QString VXTokenTags::className() const { return QStringLiteral("VXTokenTags"); }

// Prints the titles sorted and joined by blanks, whatever order the tags arrive in. With no titles
// the result is an empty text rather than none, which adds nothing to a rendered template either.
std::optional<QString> VXTokenTags::stringForValue(const Value& value, const std::optional<QString>&) const {
  QStringList titles;
  for (const Value& tag : value.toArray()) {
    // Entries without a title are skipped, so they leave no stray blank in the joined text.
    if (const std::optional<QString> title = toString(tag[QStringLiteral("title")])) titles.append(*title);
  }
  QCollator collator{QLocale()};
  // Sorts "beta" and "Alpha" as "Alpha beta". Titles that differ only in case compare equal, and
  // std::sort does not promise to keep their order.
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::sort(titles.begin(), titles.end(), collator);
  return titles.join(QLatin1Char(' '));
}

Value VXTokenTags::sampleValue() const { return tokenSample()[QStringLiteral("qyTags")]; }

// Kinds by archive name.

namespace {

// Gives every kind a maker of the same signature, so that plain function pointers fit in one
// table. A kind needs a constructor taking title, key and option.
template <class Kind>
TokenPtr makeKind(const QString& title, const std::optional<QString>& key, const std::optional<QString>& option) {
  return std::make_shared<Kind>(title, key, option);
}

using Maker = TokenPtr (*)(const QString&, const std::optional<QString>&, const std::optional<QString>&);

// Each name must equal what the kind's className returns, and a new kind needs its entry here to
// be made by name. The names occur in stored archives, so changing one makes tokens stored under
// the old name unknown. The table is built on first use, which C++ guarantees to happen once even
// with several threads.
const QHash<QString, Maker>& makers() {
  static const QHash<QString, Maker> byName{
      {QStringLiteral("VXToken"), &makeKind<VXToken>},
      {QStringLiteral("VXTokenDate"), &makeKind<VXTokenDate>},
      {QStringLiteral("VXTokenCurrency"), &makeKind<VXTokenCurrency>},
      {QStringLiteral("VXTokenAmount"), &makeKind<VXTokenAmount>},
      {QStringLiteral("VXTokenNet"), &makeKind<VXTokenNet>},
      {QStringLiteral("VXTokenTax"), &makeKind<VXTokenTax>},
      {QStringLiteral("VXTokenUID"), &makeKind<VXTokenUID>},
      {QStringLiteral("VXTokenCounter"), &makeKind<VXTokenCounter>},
      {QStringLiteral("VXTokenTags"), &makeKind<VXTokenTags>},
  };
  return byName;
}

}  // namespace

bool isTokenClassName(const QString& className) { return makers().contains(className); }

// An unknown name finds a null maker and gives a null token, so callers have to check the result
// or ask isTokenClassName first.
TokenPtr makeToken(const QString& className, const QString& title, const std::optional<QString>& key,
                   const std::optional<QString>& option) {
  const Maker maker = makers().value(className);
  return maker ? maker(title, key, option) : nullptr;
}

}  // namespace qd
