// One device of the sync tests: its own local storage folder, store and sync observer over a
// package shared with other devices; and a fixture of two such devices.

#ifndef QUILLDESK_TESTS_SYNC_SYNC_TEST_DEVICE_H_
#define QUILLDESK_TESTS_SYNC_SYNC_TEST_DEVICE_H_

#include "model/document_schema.h"
#include "platform/kit/serial_queue.h"
#include "platform/store/object_context.h"
#include "sync/remote_changes.h"
#include "sync/sync_data_observer.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

namespace qd::testing {

struct Device {
  // clientId, when given, replaces the client id of the device's status.
  Device(const QString& root, const QString& name, const QUrl& packageUrl, bool freshBuild = false,
         const QString& clientId = {});
  ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  // Writes this device's pending changes as its next file.
  void report();
  // One run on the sync queue; the main thread keeps serving the save meanwhile.
  // beforeSave runs on the run's thread before each save into the main context.
  std::optional<RemoteApplyOutcome> sync(const std::function<void()>& beforeSave = {}, WindowSizes windows = {});

  std::shared_ptr<DocumentSchema> newDocument();
  std::shared_ptr<DocumentSchema> document(const QString& uid);

  QUrl statusUrl;
  QString storePath;
  std::unique_ptr<ObjectContext> moc;
  SerialQueue queue{QStringLiteral("write")};
  std::unique_ptr<SyncDataObserverCRDT> observer;
};

// Writes file `index` of another device `client` in the package, as that device would at
// `time` (seconds since 1970), holding the change records given as JSON texts.
void writeChangesOf(const QUrl& packageUrl, const QString& client, int64_t index,
                    const QStringList& changes, int64_t time = 1780000000);

// Devices A and B over the package Books.ledra in a temporary folder.
class TwoDevicesTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A's file of that index.
  QString fileOfA(int64_t index) const;
  // A new document of A with that title, written as A's next file; its uid.
  QString documentOfA(const QString& title);

  QTemporaryDir dir_;
  QUrl packageUrl_;
  // The client ids SetUp gives A and B; new ones when empty.
  QString clientIdA_;
  QString clientIdB_;
  std::unique_ptr<Device> a_;
  std::unique_ptr<Device> b_;
};

}  // namespace qd::testing

#endif  // QUILLDESK_TESTS_SYNC_SYNC_TEST_DEVICE_H_
