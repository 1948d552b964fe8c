/*
 * Answers shared questions about importable content types, period names and the default paper from
 * values built once per process. Period titles run from a locale to a map of names keyed by months
 * per period, and titleForDate picks the entry by the date's month. The name tables and the map
 * are function-local statics, so references to them stay valid.
 */
#include "app/global/vx_global.h"

#include <QLocale>
#include <QMimeDatabase>

#include "app/global/default_paper.h"
#include "platform/kit/dates.h"
#include "platform/kit/uniform_types.h"

namespace qd {
namespace {

// Each list is in calendar order, since titleForDate uses a zero-based period index into it.
struct PeriodNames {
  QLocale::Language language;
  QStringList quarters;
  QStringList trimesters;
  QStringList semesters;
};

const PeriodNames& periodNamesFor(QLocale::Language language) {
  static const PeriodNames kEnglish{
      QLocale::English,
      {QStringLiteral("1st quarter"), QStringLiteral("2nd quarter"), QStringLiteral("3rd quarter"),
       QStringLiteral("4th quarter")},
      {QStringLiteral("1st trimester"), QStringLiteral("2nd trimester"), QStringLiteral("3rd trimester")},
      {QStringLiteral("1st semester"), QStringLiteral("2nd semester")}};
  static const PeriodNames kGerman{
      QLocale::German,
      {QStringLiteral("1. Quartal"), QStringLiteral("2. Quartal"), QStringLiteral("3. Quartal"),
       QStringLiteral("4. Quartal")},
      {QStringLiteral("1. Tertial"), QStringLiteral("2. Tertial"), QStringLiteral("3. Tertial")},
      {QStringLiteral("1. Halbjahr"), QStringLiteral("2. Halbjahr")}};
  // Only the language decides, not the country: de_AT reads the German table just as de_DE does.
  return language == QLocale::German ? kGerman : kEnglish;
}

}  // namespace

const VXGlobal& VXGlobal::sharedObject() {
  static const VXGlobal instance;
  return instance;
}

VXGlobal::VXGlobal()
    : supportedUTFileTypes_{QStringLiteral("com.adobe.pdf"),        QStringLiteral("public.image"),
                            QStringLiteral("public.html"),          QStringLiteral("public.xml"),
                            QStringLiteral("com.apple.mail.email"), QStringLiteral("com.apple.mail.emlx")} {}

const QStringList& VXGlobal::supportedUTFileTypes() const { return supportedUTFileTypes_; }

QList<QMimeType> VXGlobal::supportedUTTypes() const {
  QMimeDatabase database;
  QList<QMimeType> types;
  for (const QString& uti : supportedUTFileTypes_) {
    if (uti == QLatin1String("public.image")) {
      // The image identifier stands for a whole family, so it is expanded by name prefix and skips
      // the single lookup below.
      for (const QMimeType& type : database.allMimeTypes())
        if (type.name().startsWith(QLatin1String("image/"))) types.append(type);
      continue;
    }
    // An identifier without a known MIME type is dropped silently, so the result need not match
    // the identifiers one to one.
    if (const std::optional<QString> mime = mimeForUTI(uti)) {
      const QMimeType type = database.mimeTypeForName(*mime);
      if (type.isValid()) types.append(type);
    }
  }
  return types;
}

std::map<int, QStringList> datePeriodNamesFor(const QLocale& locale) {
  QStringList months;
  // QLocale counts months from 1, so January lands at index 0.
  for (int month = 1; month <= 12; ++month) months.append(locale.monthName(month, QLocale::LongFormat));
  const PeriodNames& own = periodNamesFor(locale.language());
  // Each list holds 12 divided by its key names: 12, 4, 3 and 2. The index in titleForDate stays
  // in range only while this holds.
  return {{1, months}, {3, own.quarters}, {4, own.trimesters}, {6, own.semesters}};
}

const std::map<int, QStringList>& VXGlobal::datePeriodNames() const {
  // The locale is read on the first call only; a later change of the default locale does not alter
  // the names.
  static const std::map<int, QStringList> names = datePeriodNamesFor(QLocale());
  return names;
}

QString VXGlobal::titleForDate(const QDateTime& date, int stepMode) const {
  const auto found = datePeriodNames().find(stepMode);
  // Turning away unknown steps here also keeps a step of 0 from reaching the division below.
  if (found == datePeriodNames().end()) {
    qWarning("VXGlobal::titleForDate: step mode %d is not 1, 3, 4 or 6", stepMode);
    return {};
  }
  const QStringList& names = found->second;
  // Integer division gives the zero-based period. August with step 3 is (8 - 1) / 3 = 2, the 3rd
  // quarter; December is 11 / 3 = 3, the last one.
  const int index = (monthOfYear(date) - 1) / stepMode;
  return QStringLiteral("%1 %2").arg(names.at(index)).arg(yearOfCommonEra(date));
}

// The qd:: is needed: an unqualified call would find this member first and recurse without end.
QRectF VXGlobal::defaultPaperSize() const { return qd::defaultPaperSize(); }

}  // namespace qd
