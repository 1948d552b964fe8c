#include "import/transformers/icu_date_format.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/unistr.h>

#include <QLocale>
#include <map>
#include <memory>
#include <utility>

#include "platform/kit/dates.h"

namespace qd {

namespace {

std::unique_ptr<icu::DateFormat> createFormatter(IcuDateStyle style, const icu::Locale& locale) {
  switch (style) {
    case IcuDateStyle::MediumRelative:
      return std::unique_ptr<icu::DateFormat>(
          icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, locale));
    case IcuDateStyle::Short:
      return std::unique_ptr<icu::DateFormat>(
          icu::DateFormat::createDateInstance(icu::DateFormat::kShort, locale));
    case IcuDateStyle::FullDateLongTime:
      return std::unique_ptr<icu::DateFormat>(
          icu::DateFormat::createDateTimeInstance(icu::DateFormat::kFull, icu::DateFormat::kLong, locale));
  }
  return nullptr;
}

// ICU formatters are not safe for concurrent use and costly to make: one per thread, style and locale.
icu::DateFormat* formatterFor(IcuDateStyle style) {
  thread_local std::map<std::pair<int, QString>, std::unique_ptr<icu::DateFormat>> formatters;
  const QString localeName = QLocale().name();
  auto& formatter = formatters[{static_cast<int>(style), localeName}];
  if (!formatter) formatter = createFormatter(style, icu::Locale(localeName.toLatin1().constData()));
  return formatter.get();
}

QString qString(const icu::UnicodeString& text) {
  return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// "Yesterday", "Today", "Tomorrow" in the locale's words, capitalised as a cell or field
// begins, or nothing for other days. ICU's relative date style compares with the system
// clock; this compares with the Clock, so that "today" follows the application's now.
QString relativeDayWord(const QDateTime& date) {
  const int daysAgo = daysSince(date);
  if (daysAgo < -1 || daysAgo > 1) return QString();
  thread_local std::map<QString, std::unique_ptr<icu::RelativeDateTimeFormatter>> formatters;
  const QString localeName = QLocale().name();
  auto& formatter = formatters[localeName];
  if (!formatter) {
    UErrorCode status = U_ZERO_ERROR;
    formatter = std::make_unique<icu::RelativeDateTimeFormatter>(
        icu::Locale(localeName.toLatin1().constData()), nullptr, UDAT_STYLE_LONG,
        UDISPCTX_CAPITALIZATION_FOR_BEGINNING_OF_SENTENCE, status);
    if (U_FAILURE(status)) formatter.reset();
  }
  if (!formatter) return QString();
  const UDateDirection direction = daysAgo == 1   ? UDAT_DIRECTION_LAST
                                   : daysAgo == 0 ? UDAT_DIRECTION_THIS
                                                  : UDAT_DIRECTION_NEXT;
  icu::UnicodeString text;
  UErrorCode status = U_ZERO_ERROR;
  formatter->format(direction, UDAT_ABSOLUTE_DAY, text, status);
  return U_SUCCESS(status) ? qString(text) : QString();
}

}  // namespace

QString formatDate(const QDateTime& date, IcuDateStyle style) {
  if (!date.isValid()) return QString();
  if (style == IcuDateStyle::MediumRelative) {
    if (const QString word = relativeDayWord(date); !word.isEmpty()) return word;
  }
  icu::DateFormat* formatter = formatterFor(style);
  if (!formatter) return QString();
  icu::UnicodeString text;
  formatter->format(static_cast<UDate>(date.toMSecsSinceEpoch()), text);
  return qString(text);
}

}  // namespace qd
