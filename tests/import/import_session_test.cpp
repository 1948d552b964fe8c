/*
 * Exercises the import session's counter, start time and starting state, and the text built for
 * the alert after an import. A session is shared by imports that may finish on several threads,
 * and its date tells one batch from another. The summary function works on plain lists of lines,
 * so it is tested without a session.
 */
#include "import/module/vx_import_session.h"

#include <QThread>

#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace qd {
namespace {

// Eight threads add 1000 each, so 8000 is reached only if no increment is lost to a race. The
// joins come before the count is read and before the session goes out of scope.
TEST(ImportSessionTest, EightImportsFinishingTogetherLoseNoCount) {
  VXImportSession session;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&session] {
      for (int i = 0; i < 1000; ++i) session.addImported();
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(session.importCount(), 8000);
}

TEST(ImportSessionTest, SessionsOfOneSecondAreTwoBatches) {
  VXImportSession first;
  // Two milliseconds are enough to separate the dates, so they must be finer than whole seconds.
  QThread::msleep(2);
  VXImportSession second;
  EXPECT_NE(first.date(), second.date());
}

TEST(ImportSessionTest, StartsAsAnUnattendedBatch) {
  VXImportSession session;
  EXPECT_FALSE(session.userNotify());
  EXPECT_FALSE(session.sourceID());
  EXPECT_FALSE(session.isAltMode());
  EXPECT_FALSE(session.isManualMode());
  EXPECT_FALSE(session.deleteAfterImport());
  EXPECT_EQ(session.importCount(), 0);
  EXPECT_TRUE(session.errorMessages().isEmpty());
}

TEST(ImportFailureSummaryTest, TwelveFailuresListTheFirstTen) {
  QStringList lines;
  for (int i = 1; i <= 12; ++i) lines << QStringLiteral("f%1.pdf: Unsupported file type").arg(i);
  const std::optional<ImportFailureSummary> summary = importFailureSummary(lines);
  ASSERT_TRUE(summary);
  // The message counts all twelve failures, while the information stops after f10.pdf, which is
  // lines[9].
  EXPECT_EQ(summary->message, QStringLiteral("12 entries failed to import."));
  const QStringList shown = summary->information.split(QLatin1Char('\n'));
  EXPECT_EQ(shown.size(), 10);
  EXPECT_EQ(shown.first(), lines.first());
  EXPECT_EQ(shown.last(), lines[9]);
}

TEST(ImportFailureSummaryTest, DuplicatesAreListedAfterTheFailures) {
  const QStringList failures{QStringLiteral("a.zip: Unsupported file type")};
  const QStringList duplicates{QStringLiteral("b.pdf: Already in the library as “b.pdf”")};
  const std::optional<ImportFailureSummary> both = importFailureSummary(failures, duplicates);
  ASSERT_TRUE(both);
  // The duplicate is listed but not counted: one failure and one duplicate still give 1. The
  // duplicates get a message of their own when nothing failed.
  EXPECT_EQ(both->message, QStringLiteral("1 entries failed to import."));
  EXPECT_EQ(both->information, failures.first() + QLatin1Char('\n') + duplicates.first());
  const std::optional<ImportFailureSummary> only = importFailureSummary({}, duplicates);
  ASSERT_TRUE(only);
  EXPECT_EQ(only->message, QStringLiteral("1 entries are already in the library."));
  EXPECT_EQ(only->information, duplicates.first());
}

TEST(ImportFailureSummaryTest, NoFailuresNoAlert) { EXPECT_FALSE(importFailureSummary({})); }

}  // namespace
}  // namespace qd
