// A fresh store file in a temporary folder with its main context, for the store tests.

#ifndef QUILLDESK_TESTS_STORE_STORE_FIXTURE_H_
#define QUILLDESK_TESTS_STORE_STORE_FIXTURE_H_

#include "platform/store/context_operations.h"

#include <QTemporaryDir>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace qd {

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    context_ = createManagedObjectContext(path());
  }
  QString path() const { return dir_.filePath("Library.sqlite"); }
  void reopen() {
    context_.reset();
    context_ = createManagedObjectContext(path());
  }
  RecordPtr insertDocument(const QString& uid, const QString& title = {}) {
    RecordPtr record = context_->insertNewObject("DocumentSchema");
    record->setKVOPrimitiveValue("uid", uid);
    if (!title.isNull()) record->setKVOPrimitiveValue("title", title);
    return record;
  }
  // Runs the statements on the closed store file, behind the store's back, and reopens it.
  void changeStoreFile(const std::vector<QString>& statements) {
    context_.reset();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path().toUtf8().constData(), &db), SQLITE_OK);
    for (const QString& statement : statements)
      EXPECT_EQ(sqlite3_exec(db, statement.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK)
          << statement.toStdString();
    sqlite3_close(db);
    reopen();
  }
  std::vector<RecordPtr> fetchAll(const QString& entity, std::optional<Predicate> predicate = std::nullopt) {
    FetchRequest request(entity);
    request.predicate = predicate;
    StoreError error;
    auto records = context_->execute(request, &error);
    EXPECT_TRUE(records.has_value()) << error.message.toStdString();
    return records.value_or(std::vector<RecordPtr>{});
  }

  QTemporaryDir dir_;
  std::unique_ptr<ObjectContext> context_;
};

}  // namespace qd

#endif  // QUILLDESK_TESTS_STORE_STORE_FIXTURE_H_
