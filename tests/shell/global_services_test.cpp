/*
 * Compares period names, month-based titles, importable types and paper sizes with fixed
 * expectations. Tests of name tables and paper pass their locale in, so the machine's settings
 * don't matter there. The shared VXGlobal object has its own name table, and the title test reads
 * its expected names from that table.
 */
#include <gtest/gtest.h>

#include <QMimeType>
#include <QTimeZone>

#include "app/global/default_paper.h"
#include "app/global/vx_global.h"

namespace qd {
namespace {

// Noon is far from both midnights, so a small shift in time can't move a date into the
// neighbouring period.
QDateTime localDate(int year, int month, int day) { return QDateTime(QDate(year, month, day), QTime(12, 0)); }

TEST(GlobalServices, TitleForDateNamesThePeriodOfTheMonth) {
  const std::map<int, QStringList> names = datePeriodNamesFor(QLocale(QLocale::English, QLocale::UnitedStates));
  // The map's key is the length of a period in months, so each list has 12 / key names: 12, 4, 3
  // and 2.
  ASSERT_EQ(names.at(1).size(), 12);
  ASSERT_EQ(names.at(3).size(), 4);
  ASSERT_EQ(names.at(4).size(), 3);
  ASSERT_EQ(names.at(6).size(), 2);

  const VXGlobal& global = VXGlobal::sharedObject();
  // Titles are checked against the object's own names and not the English ones above, so the test
  // passes under whatever locale the object uses.
  const std::map<int, QStringList>& shown = global.datePeriodNames();
  struct Case {
    int step;
    QDateTime date;
    int index;
  };
  // The index is (month - 1) / step in whole numbers. With step 4, 30 April gives 3 / 4 = 0 and 1
  // May gives 4 / 4 = 1. Most dates sit on such an edge.
  const Case cases[] = {
      {1, localDate(2024, 1, 1), 0},  {1, localDate(2024, 12, 31), 11}, {3, localDate(2024, 5, 15), 1},
      {3, localDate(2024, 12, 1), 3}, {4, localDate(2024, 4, 30), 0},   {4, localDate(2024, 5, 1), 1},
      {4, localDate(2024, 9, 1), 2},  {6, localDate(2024, 6, 30), 0},   {6, localDate(2024, 7, 1), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString() + " step " + std::to_string(c.step));
    EXPECT_EQ(global.titleForDate(c.date, c.step), shown.at(c.step).at(c.index) + QStringLiteral(" 2024"));
  }
  // The year doesn't divide into periods of five months, and the title is then empty.
  EXPECT_EQ(global.titleForDate(localDate(2024, 5, 1), 5), QString());
}

TEST(GlobalServices, PeriodNamesFollowTheLocale) {
  const std::map<int, QStringList> english = datePeriodNamesFor(QLocale(QLocale::English, QLocale::UnitedKingdom));
  const std::map<int, QStringList> german = datePeriodNamesFor(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(english.at(1).at(4), QStringLiteral("May"));
  EXPECT_EQ(german.at(1).at(2), QStringLiteral("März"));
  EXPECT_EQ(english.at(6).at(1), QStringLiteral("2nd semester"));
  EXPECT_EQ(german.at(3).at(1), QStringLiteral("2. Quartal"));
  // A language without a table of its own reads English, not empty names.
  EXPECT_EQ(datePeriodNamesFor(QLocale(QLocale::French, QLocale::France)).at(4), english.at(4));
}

TEST(GlobalServices, SupportedTypesListTheImportableKinds) {
  const QStringList& utis = VXGlobal::sharedObject().supportedUTFileTypes();
  EXPECT_EQ(utis, (QStringList{"com.adobe.pdf", "public.image", "public.html", "public.xml", "com.apple.mail.email",
                               "com.apple.mail.emlx"}));
  QStringList names;
  for (const QMimeType& type : VXGlobal::sharedObject().supportedUTTypes()) names.append(type.name());
  // PDF must come first. The other types are checked for presence alone, so the list may hold
  // more.
  EXPECT_EQ(names.first(), QStringLiteral("application/pdf"));
  for (const char* expected :
       {"image/png", "image/jpeg", "image/tiff", "text/html", "application/xml", "message/rfc822"})
    EXPECT_TRUE(names.contains(QLatin1String(expected))) << expected;
}

TEST(GlobalServices, RegionalPaperIsLetterOrA4WithExactPoints) {
  struct Case {
    QLocale locale;
    QPageSize::PageSizeId paper;
  };
  // The C locale names no country and takes A4, as do the countries here that don't use Letter.
  const Case cases[] = {
      {QLocale(QLocale::English, QLocale::UnitedStates), QPageSize::Letter},
      {QLocale(QLocale::English, QLocale::Canada), QPageSize::Letter},
      {QLocale(QLocale::German, QLocale::Germany), QPageSize::A4},
      {QLocale(QLocale::English, QLocale::UnitedKingdom), QPageSize::A4},
      {QLocale::c(), QPageSize::A4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale.name().toStdString());
    EXPECT_EQ(regionalPaperSize(c.locale).id(), c.paper);
  }
  const QSizeF a4 = exactPointSize(QPageSize(QPageSize::A4));
  // A4 is 210 x 297 mm, and 210 / 25.4 * 72 = 595.2756 points. A width rounded to 595 would fail.
  // Letter is 8.5 x 11 inches, which gives whole points, so it can be compared exactly.
  EXPECT_NEAR(a4.width(), 595.2756, 1e-3);
  EXPECT_NEAR(a4.height(), 841.8898, 1e-3);
  EXPECT_EQ(exactPointSize(QPageSize(QPageSize::Letter)), QSizeF(612, 792));
}

TEST(GlobalServices, DefaultPaperStartsAtTheOriginAndIsNeverEmpty) {
  const QRectF paper = defaultPaperSize(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(paper.topLeft(), QPointF(0, 0));
  EXPECT_GT(paper.width(), 100);
  EXPECT_GT(paper.height(), 100);
}

}  // namespace
}  // namespace qd
