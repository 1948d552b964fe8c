#include "sync_test_device.h"

#include "foundation/json.h"
#include "foundation/uid.h"
#include "model/schema_classes.h"
#include "platform/store/context_operations.h"
#include "sync/sync_operation.h"
#include "sync/transaction.h"
#include "sync_test_support.h"

#include <QCoreApplication>
#include <QDir>

#include <atomic>

namespace qd::testing {

Device::Device(const QString& root, const QString& name, const QUrl& packageUrl, bool freshBuild,
               const QString& clientId) {
  const QString local = root + QLatin1Char('/') + name;
  QDir().mkpath(local);
  statusUrl = QUrl::fromLocalFile(local + QStringLiteral("/status-5.json"));
  storePath = local + QStringLiteral("/database-5.sqlite");
  moc = createManagedObjectContext(storePath);
  // Not value_or: a new status is written where it is made.
  std::optional<SyncStatus> read = readSyncStatus(statusUrl);
  SyncStatus status = read ? *read : newSyncStatus(statusUrl, packageUrl);
  if (!clientId.isEmpty() && status.localClientId != clientId) {
    status.localClientId = clientId;
    writeSyncStatus(statusUrl, status);
  }
  SyncObserverSetup setup{packageUrl, QStringLiteral("WORKSPACE"), std::move(status),
                          statusUrl,  QStringLiteral(".dat"),      freshBuild};
  observer = std::make_unique<SyncDataObserverCRDT>(std::move(setup), *moc, queue);
  observer->addObservers();
}

Device::~Device() {
  observer->removeObservers();
  observer.reset();
}

void Device::report() {
  moc->processPendingChanges();
  observer->changeLog().drain();
}

std::optional<RemoteApplyOutcome> Device::sync(const std::function<void()>& beforeSave, WindowSizes windows) {
  std::atomic<bool> done = false;
  std::optional<RemoteApplyOutcome> outcome;
  observer->syncQueue().async([&] {
    outcome = performSyncRun(*observer, nullptr, {}, beforeSave, windows);
    done = true;
  });
  while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  observer->changeLog().drain();
  return outcome;
}

std::shared_ptr<DocumentSchema> Device::newDocument() {
  return std::dynamic_pointer_cast<DocumentSchema>(moc->insertNewObject(DocumentSchema::kEntityName));
}

std::shared_ptr<DocumentSchema> Device::document(const QString& uid) {
  FetchRequest request(DocumentSchema::kEntityName);
  request.predicate = Predicate::compare(QStringLiteral("uid"), ComparisonOperator::Equal, uid);
  const auto found = qyFetchRequest(*moc, request);
  return found && !found->empty() ? std::dynamic_pointer_cast<DocumentSchema>(found->front()) : nullptr;
}

void writeChangesOf(const QUrl& packageUrl, const QString& client, int64_t index,
                    const QStringList& changes, int64_t time) {
  ValueArray records;
  for (const QString& json : changes) {
    const std::optional<Value> parsed = parseJSON(json);
    ASSERT_TRUE(parsed) << json.toStdString();
    records.push_back(*parsed);
  }
  const QUrl folder = QUrl::fromLocalFile(packageUrl.toLocalFile() + QStringLiteral("transactions/") + client +
                                          QLatin1Char('/'));
  const QUrl url = numberedFolderURL(folder, index, false, QStringLiteral(".dat"));
  writeBytes(url.toLocalFile(), encodeTransaction(records, time));
}

void TwoDevicesTest::SetUp() {
  ASSERT_TRUE(dir_.isValid());
  registerSchemaClasses();
  packageUrl_ = QUrl::fromLocalFile(dir_.filePath(QStringLiteral("Books.ledra")) + QLatin1Char('/'));
  a_ = std::make_unique<Device>(dir_.path(), QStringLiteral("a"), packageUrl_, false, clientIdA_);
  b_ = std::make_unique<Device>(dir_.path(), QStringLiteral("b"), packageUrl_, false, clientIdB_);
}

void TwoDevicesTest::TearDown() {
  b_.reset();
  a_.reset();
}

QString TwoDevicesTest::fileOfA(int64_t index) const {
  return numberedFolderURL(a_->observer->localChangesFolderUrl(), index, true, QStringLiteral(".dat"))
      .toLocalFile();
}

QString TwoDevicesTest::documentOfA(const QString& title) {
  auto document = a_->newDocument();
  document->setValue(QStringLiteral("title"), Value(title));
  a_->report();
  return document->uid();
}

}  // namespace qd::testing
