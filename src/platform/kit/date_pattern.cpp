/*
 * Prints a date through a formatter cached by pattern and by the locale name read on every call,
 * so a changed default locale takes effect at once. Only the first use of a pair in a thread pays
 * for construction.
 */
#include "platform/kit/date_pattern.h"

#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

#include <QLocale>
#include <map>
#include <memory>
#include <utility>

namespace qd {
namespace {

icu::UnicodeString unicodeString(const QString& text) {
  // Both libraries hold UTF-16, so the units pass over without conversion.
  return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()), static_cast<int32_t>(text.size()));
}

// Formatters are costly to make and not safe for concurrent use: one per thread, pattern and
// locale. A refused pattern is remembered as null.
icu::SimpleDateFormat* formatterFor(const QString& pattern) {
  thread_local std::map<std::pair<QString, QString>, std::unique_ptr<icu::SimpleDateFormat>> formatters;
  const QString localeName = QLocale().name();
  const auto key = std::make_pair(pattern, localeName);
  auto it = formatters.find(key);
  if (it == formatters.end()) {
    UErrorCode status = U_ZERO_ERROR;
    auto formatter = std::make_unique<icu::SimpleDateFormat>(
        unicodeString(pattern), icu::Locale(localeName.toLatin1().constData()), status);
    if (U_FAILURE(status)) formatter.reset();
    it = formatters.emplace(key, std::move(formatter)).first;
  }
  // The pointer stays valid after later insertions, since map nodes do not move and no entry is
  // erased, but it belongs to the calling thread.
  return it->second.get();
}

}  // namespace

QString formatDatePattern(const QDateTime& date, const QString& pattern) {
  if (!date.isValid()) return QString();
  icu::SimpleDateFormat* formatter = formatterFor(pattern);
  if (!formatter) return QString();
  icu::UnicodeString text;
  formatter->format(static_cast<UDate>(date.toMSecsSinceEpoch()), text);
  return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

}  // namespace qd
