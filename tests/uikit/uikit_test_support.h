// Helpers of the interface kit tests: the test string table and captured log lines.

#ifndef QUILLDESK_TESTS_UIKIT_UIKIT_TEST_SUPPORT_H_
#define QUILLDESK_TESTS_UIKIT_UIKIT_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <QStringList>

#include "platform/kit/log.h"
#include "uikit/string_table.h"

namespace qd::testing {

// Installs the German test table (tests/uikit/strings_de.json) as the main table.
inline void useTestStringTable() {
  QString error;
  std::optional<StringTable> table =
      StringTable::fromFile(QStringLiteral(QUILLDESK_TEST_DATA "/strings_de.json"), &error);
  ASSERT_TRUE(table) << error.toStdString();
  setMainStringTable(*table);
}

// The messages logged at a level while it lives.
class LogCapture {
 public:
  explicit LogCapture(int level) {
    id_ = LumoLog::shared().addHandler([this, level](const LogLine& line) {
      if (line.level == level) messages_ << line.message;
    });
  }
  ~LogCapture() { LumoLog::shared().removeHandler(id_); }
  const QStringList& messages() const { return messages_; }

 private:
  int id_ = 0;
  QStringList messages_;
};

}  // namespace qd::testing

#endif  // QUILLDESK_TESTS_UIKIT_UIKIT_TEST_SUPPORT_H_
