// A fresh store file in a temporary folder with its main context, for the store tests.

#ifndef QUILLDESK_TESTS_STORE_STORE_FIXTURE_H_
#define QUILLDESK_TESTS_STORE_STORE_FIXTURE_H_

#include "platform/store/context_operations.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qd {

// Gives each test its own folder, a context opened on a store file in it, and helpers that insert
// and fetch through that context. Inserting does not save; the test does that when it needs the
// record in the file.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    context_ = createManagedObjectContext(path());
  }
  QString path() const { return dir_.filePath("Library.sqlite"); }
  void reopen() {
    // The old context goes first: assignment alone would open the new one while the old still held
    // the file.
    context_.reset();
    context_ = createManagedObjectContext(path());
  }
  RecordPtr insertDocument(const QString& uid, const QString& title = {}) {
    RecordPtr record = context_->insertNewObject("DocumentSchema");
    record->setKVOPrimitiveValue("uid", uid);
    if (!title.isNull()) record->setKVOPrimitiveValue("title", title);
    return record;
  }
  std::vector<RecordPtr> fetchAll(const QString& entity, std::optional<Predicate> predicate = std::nullopt) {
    FetchRequest request(entity);
    request.predicate = predicate;
    StoreError error;
    auto records = context_->execute(request, &error);
    EXPECT_TRUE(records.has_value()) << error.message.toStdString();
    return records.value_or(std::vector<RecordPtr>{});
  }

  // Declared before context_, so it is destroyed after it and the folder outlives the open store.
  QTemporaryDir dir_;
  std::unique_ptr<ObjectContext> context_;
};

}  // namespace qd

#endif  // QUILLDESK_TESTS_STORE_STORE_FIXTURE_H_
