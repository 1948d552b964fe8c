// Records over a fresh SQLite store for the tests of change records and remote keys, and
// an asset-key observer that remembers what it was told, standing in for the library's
// duplicate cache (which lives above sync).

#ifndef QUILLDESK_TESTS_SYNC_SYNC_RECORD_FIXTURE_H_
#define QUILLDESK_TESTS_SYNC_SYNC_RECORD_FIXTURE_H_

#include "model/base_schema.h"
#include "platform/store/context_operations.h"
#include "sync/remote_keys.h"

#include <QTemporaryDir>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace qd::testing {

class SyncRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    registerSchemaClasses();
    moc_ = createManagedObjectContext(dir_.filePath(QStringLiteral("Library.sqlite")));
  }

  template <class T>
  std::shared_ptr<T> insert() {
    auto record = std::dynamic_pointer_cast<T>(moc_->insertNewObject(T::kEntityName));
    EXPECT_TRUE(record);
    return record;
  }

  QTemporaryDir dir_;
  std::unique_ptr<ObjectContext> moc_;
};

class RecordingAssetKeys : public AssetKeyObserver {
 public:
  struct Update {
    std::optional<QString> assetUrl;
    std::optional<QString> oldAssetUrl;
    ObjectId objectId;
  };
  struct Set {
    std::optional<QString> assetUrl;
    std::optional<ObjectId> objectId;
  };
  void update(const std::optional<QString>& assetUrl, const std::optional<QString>& oldAssetUrl,
              ObjectId objectId) override {
    updates.push_back({assetUrl, oldAssetUrl, objectId});
  }
  void set(const std::optional<QString>& assetUrl, const std::optional<ObjectId>& objectId) override {
    sets.push_back({assetUrl, objectId});
  }
  std::vector<Update> updates;
  std::vector<Set> sets;
};

}  // namespace qd::testing

#endif  // QUILLDESK_TESTS_SYNC_SYNC_RECORD_FIXTURE_H_
