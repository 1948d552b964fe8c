// A library over a fresh store file, current and with its main context, for the record tests;
// and a recorder of log lines.

#ifndef QUILLDESK_TESTS_MODEL_MODEL_FIXTURE_H_
#define QUILLDESK_TESTS_MODEL_MODEL_FIXTURE_H_

#include "library/vx_ledra_library.h"
#include "model/document_schema.h"
#include "platform/kit/log.h"
#include "platform/store/context_operations.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <mutex>

#include <gtest/gtest.h>

namespace qd {

class LogRecorder {
 public:
  LogRecorder() {
    id_ = LumoLog::shared().addHandler([this](const LogLine& line) {
      std::lock_guard lock(mutex_);
      lines_.push_back({line.level, line.message});
    });
  }
  ~LogRecorder() { LumoLog::shared().removeHandler(id_); }
  // Lines of the level whose message contains the text.
  int count(int level, const QString& text) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const auto& line) {
      return line.first == level && line.second.contains(text);
    }));
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<int, QString>> lines_;
  int id_ = 0;
};

class ModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    library_ = VXLedraLibrary::create();
    library_->setMoc(createManagedObjectContext(dir_.filePath("Library.sqlite")));
    library_->makeCurrent();
  }
  void TearDown() override { library_->close(); }

  ObjectContext& moc() { return *library_->moc(); }
  // Closes and reopens the store, so what follows reads only what was saved.
  void reopen() {
    library_->setMoc(nullptr);
    library_->setMoc(createManagedObjectContext(dir_.filePath("Library.sqlite")));
  }
  template <class T>
  std::vector<std::shared_ptr<T>> all(ObjectContext& context, std::optional<Predicate> predicate = std::nullopt) {
    std::vector<std::shared_ptr<T>> records;
    auto fetched = qyFetch(context, T::kEntityName, predicate);
    EXPECT_TRUE(fetched.has_value());
    for (const RecordPtr& record : fetched.value_or(std::vector<RecordPtr>{})) {
      auto typed = std::dynamic_pointer_cast<T>(record);
      EXPECT_TRUE(typed) << "record of another class for " << QString(T::kEntityName).toStdString();
      if (typed) records.push_back(typed);
    }
    return records;
  }
  // Runs the main thread's events until done() holds, for at most ten seconds of wall time:
  // an idle processEvents returns at once, so a count of calls would give up far sooner.
  template <class Done>
  static bool spinUntil(Done done) {
    return QTest::qWaitFor(done, 10000);
  }

  QTemporaryDir dir_;
  std::shared_ptr<VXLedraLibrary> library_;
};

}  // namespace qd

#endif  // QUILLDESK_TESTS_MODEL_MODEL_FIXTURE_H_
