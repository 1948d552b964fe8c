// Helpers of the print kit tests: the main event loop run until something happened, a
// section recording the hooks the kit calls, and A4 pinned as the default paper.

#ifndef QUILLDESK_TESTS_EXPORT_PRINT_KIT_TEST_SUPPORT_H_
#define QUILLDESK_TESTS_EXPORT_PRINT_KIT_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPageSize>

#include <functional>

#include "export/printkit/print_document.h"

namespace qd::testing {

// Runs the event loop until done answers true; false after a generous bound.
inline bool runUntil(const std::function<bool()>& done) {
  QDeadlineTimer deadline(60000);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

class PinnedA4 : public ::testing::Test {
 protected:
  void SetUp() override { PrintPaper::pinDefaultPaper(QPageSize(QPageSize::A4)); }
  void TearDown() override { PrintPaper::pinDefaultPaper(std::nullopt); }
};

// Rows of one text column "v" per row, row i being "row i".
inline QList<PrintValues> textRows(int count) {
  QList<PrintValues> rows;
  for (int i = 0; i < count; ++i) rows.append(PrintValues{{QStringLiteral("v"), QStringLiteral("row %1").arg(i)}});
  return rows;
}

}  // namespace qd::testing

#endif  // QUILLDESK_TESTS_EXPORT_PRINT_KIT_TEST_SUPPORT_H_
