#include "import/parsers/vx_receipt_parser_date.h"

#include <QStringList>
#include <array>
#include <memory>
#include <utility>

#include "foundation/logger.h"
#include "foundation/vx_regex.h"
#include "import/parsers/month_names.h"
#include "platform/kit/dates.h"

namespace qd {

namespace {

constexpr int kTemplateCount = 10;

// Written with white space ignored; "\ " is one literal blank.
const std::array<const char*, kTemplateCount> kNormalTemplates = {
    R"({DAY} \ *\.\ * {MONTH} \ *\.\ * {YEAR})",                      // 24.12.2023, 24. 12. 23
    R"({DAY} \ *\-\ * {MONTH} \ *\-\ * {YEARFULL})",                  // 24-12-2023
    R"({YEARFULL} \ *\-\ * {MONTH} \ *\-\ * {DAY})",                  // 2023-12-24
    R"({DAY} \ *\.\ * {MONTHNAME} \ *\.?\ * {YEAR})",                 // 24. Dez. 2023
    R"({MONTHNAME} \ + {DAY}(st|nd|rd|th)? \ * [\.\,] \ *  {YEAR})",  // December 24th, 2023
    R"({DAY} \ * {MONTHNAME} \.? \ *  {YEAR})",                       // 24 dec 2023
    R"({DAY} \ */\ * {MONTH} \ */\ * {YEAR})",                        // 24/12/2023
    R"({MONTH} \ */\ * {DAY} \ */\ * {YEAR})",                        // 12/24/2023
    R"({DAY} \ *\.\ * {MONTH} \  {YEARSHORT})",                       // 24.12 23
    R"({DAY} \ * {MONTHNAME} \ *[\'’]\ *  {YEAR})",                   // 24 Dec '23
};

QStringList templatesFor(VXDateOrder order) {
  QStringList templates;
  for (const char* pattern : kNormalTemplates) templates << QString::fromUtf8(pattern);
  // The only difference of US order: month-first slash dates are tried before day-first ones.
  if (order == VXDateOrder::USA) templates.swapItemsAt(6, 7);
  return templates;
}

const std::array<std::pair<const char*, const char*>, 6>& placeholders() {
  static const std::array<std::pair<const char*, const char*>, 6> kPlaceholders = {{
      {"YEAR", "[0-9]{4}|[0-9]{2}"},
      {"YEARSHORT", "[0-9]{2}"},
      {"YEARFULL", "[0-9]{4}"},
      {"MONTH", "0?[1-9] | 1[012]"},
      {"MONTHNAME", nullptr},  // the month names
      {"DAY", "0?[1-9] | [12][0-9] | 3[01]"},
  }};
  return kPlaceholders;
}

// One expression of all templates, each in a group named by its index, its parts in
// groups named "<index>-DAY", "<index>-MONTHNAME" and so on.
QString expressionPattern(VXDateOrder order) {
  const QStringList templates = templatesFor(order);
  QStringList wrapped;
  for (qsizetype i = 0; i < templates.size(); ++i) {
    QString pattern = templates[i];
    for (const auto& [name, partPattern] : placeholders()) {
      const QString part = partPattern ? QString::fromLatin1(partPattern) : monthNamePattern();
      pattern.replace(QStringLiteral("{%1}").arg(QLatin1String(name)),
                      QStringLiteral("    (?<%1-%2>\n      %3\n    )").arg(i).arg(QLatin1String(name), part));
    }
    wrapped << QStringLiteral("(?<%1>\n%2\n  )").arg(i).arg(pattern);
  }
  return QStringLiteral("(?<![[0-9]])  # Not prefixed by\n(?:%1)\n(?![[0-9]])   # Not suffixed by")
      .arg(wrapped.join(QStringLiteral(" | ")));
}

const VXRegex& expression(VXDateOrder order) {
  static const std::shared_ptr<const VXRegex> normal =
      VXRegex::create(expressionPattern(VXDateOrder::Normal));
  static const std::shared_ptr<const VXRegex> usa = VXRegex::create(expressionPattern(VXDateOrder::USA));
  return order == VXDateOrder::USA ? *usa : *normal;
}

// The lower-case copy the expression runs on, and where each of its UTF-16 units came
// from in the original: lower-casing can lengthen a text ("İ" becomes "i" + U+0307),
// and ranges are reported in the original.
class LowerCaseText {
 public:
  explicit LowerCaseText(const QString& text) : text_(text.toLower()) {
    if (text_.size() == text.size()) return;  // every character kept its length
    text_.clear();
    for (qsizetype at = 0; at < text.size();) {
      const qsizetype width = text[at].isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
      const QString lower = text.mid(at, width).toLower();
      text_ += lower;
      origin_.insert(origin_.end(), lower.size(), at);
      at += width;
    }
    origin_.push_back(text.size());
  }

  const QString& text() const { return text_; }
  TextRange originalRange(qsizetype location, qsizetype length) const {
    if (origin_.empty()) return {location, length};
    const qsizetype start = origin_[location];
    return {start, origin_[location + length] - start};
  }

 private:
  QString text_;
  std::vector<qsizetype> origin_;  // empty when positions are the same in both texts
};

// A group holds text when it took part in the match with at least one character.
std::optional<QString> textOfGroup(const VXRegexMatch& match, const QString& name) {
  std::optional<QString> text = match.stringForGroupName(name);
  if (text && text->isEmpty()) return std::nullopt;
  return text;
}

// A two-digit year in the century that ends the year after the current one: in 2024,
// 25 is 2025 and 26 is 1926. (Computing the limit as (year + 1) modulo 100 would collapse
// the window in the last year of a century, making "01" of 2099 the year 1901.)
int fullYear(int year) {
  if (year > 99) return year;
  const int currentYear = Clock::now().date().year();
  int full = currentYear / 100 * 100 + year;
  if (full > currentYear + 1) full -= 100;
  if (full < currentYear - 98) full += 100;
  return full;
}

// The date of one match, or an invalid date when its parts name no day.
QDateTime dateOfMatch(const VXRegexMatch& match) {
  int index = 0;
  while (index < kTemplateCount && !textOfGroup(match, QString::number(index))) ++index;
  if (index == kTemplateCount) return QDateTime();
  const auto group = [&](const char* part) {
    return textOfGroup(match, QStringLiteral("%1-%2").arg(index).arg(QLatin1String(part)));
  };

  int day = 0;
  int month = 0;
  int year = 0;
  if (const auto text = group("DAY")) day = text->toInt();
  if (const auto text = group("MONTH")) {
    month = text->toInt();
  } else if (const auto name = group("MONTHNAME")) {
    month = monthTable().value(name->toLower());
    QD_SOFT_ASSERT(!!(month));
  }
  for (const char* part : {"YEAR", "YEARFULL", "YEARSHORT"}) {
    if (const auto text = group(part)) {
      year = fullYear(text->toInt());
      break;
    }
  }
  return dateWithYear(year, month, day);
}

}  // namespace

std::vector<QDateTime> VXReceiptParserDate::findDatesInText(const QString& text, VXDateOrder order,
                                                            const Block& block) const {
  std::vector<QDateTime> dates;
  if (text.isEmpty()) return dates;
  const LowerCaseText lower(text);
  expression(order).enumerateMatchesInString(lower.text(), [&](const VXRegexMatch& match, bool&) {
    const QDateTime date = dateOfMatch(match);
    if (!date.isValid()) return;
    if (block) {
      block(text, lower.originalRange(match.match().capturedStart(0), match.match().capturedLength(0)), date);
    }
    dates.push_back(date);
  });
  return dates;
}

}  // namespace qd
