/*
 * Makes throwaway packages on disk, opens them as libraries and finds records in them for the
 * library tests. A TestPackage lays down a folder with an info file, openLibrary reads it, and
 * openAndWaitForFirstRun also turns the event loop until the first sync run is announced. A test
 * that wants syncing has to install the engine before each such opening, because the observer
 * factory is cleared again once the library is read.
 */
#include "library_test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include "foundation/uid.h"
#include "library/library_sync_observer.h"
#include "library/window/library_window_document.h"
#include "platform/kit/notification_center.h"
#include "platform/store/context_operations.h"
#include "platform/store/fetch_request.h"
#include "platform/store/predicate.h"

namespace qd::testing {

SyncInfoFile libraryInfo(const QString& workspaceId) {
  SyncInfoFile info;
  info.workspaceId = workspaceId;
  info.createClientId = QStringLiteral("creator");
  info.createDate = 1700000000;
  return info;
}

// Each package its own workspace, so each gets its own local storage.
TestPackage::TestPackage() : TestPackage(libraryInfo(qyUUID())) {}

TestPackage::TestPackage(const SyncInfoFile& info) {
  QDir().mkpath(path());
  // The folder has to exist before the info file can go into it. EXPECT rather than ASSERT, since
  // a fatal assertion returns from its function and does not compile in a constructor.
  EXPECT_TRUE(writeInfoFile(infoFileUrl(url()), info));
}

QStringList TestPackage::listing() const {
  QStringList entries;
  QDirIterator it(path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QFileInfo file(it.next());
    entries << QStringLiteral("%1 %2 %3")
                   .arg(file.filePath())
                   .arg(file.size())
                   .arg(file.lastModified().toMSecsSinceEpoch());
  }
  // Directory iteration has no fixed order; sorted, two listings of an unchanged package compare
  // equal.
  entries.sort();
  return entries;
}

std::shared_ptr<VXLedraLibrary> openLibrary(const TestPackage& package) { return openLibrary(package.url()); }

std::shared_ptr<VXLedraLibrary> openLibrary(const QUrl& packageUrl) {
  std::shared_ptr<VXLedraLibrary> library = VXLedraLibrary::create();
  const std::optional<DocumentReadError> error = library->read(packageUrl);
  // The fallback value only satisfies the expression: the message is built only on failure, when
  // an error is present.
  EXPECT_FALSE(error.has_value())
      << documentReadErrorName(error.value_or(DocumentReadError::shouldNotOpen)).toStdString();
  return library;
}

// The environment belongs to the whole process, so nested homes must end in reverse order to
// restore the right value.
OtherHome::OtherHome(const QString& dataFolder) : previous_(qgetenv("XDG_DATA_HOME")) {
  qputenv("XDG_DATA_HOME", dataFolder.toUtf8());
}

OtherHome::~OtherHome() { qputenv("XDG_DATA_HOME", previous_); }

std::shared_ptr<DocumentSchema> insertDocument(ObjectContext& moc) {
  return DocumentSchema::qyMakeDocumentSchemaWithMOC(moc);
}

std::shared_ptr<VXLedraLibrary> openAndWaitForFirstRun(const TestPackage& package) {
  return openAndWaitForFirstRun(package.url());
}

std::shared_ptr<VXLedraLibrary> openAndWaitForFirstRun(const QUrl& packageUrl) {
  bool finished = false;
  // Registered before the opening so that a run ending early is not missed. The handler writes to
  // a local variable, so the observer must be removed before this function returns.
  const auto observerId = NotificationCenter::defaultCenter().addObserver(
      kLibraryDidFinishFirstSyncNotification, nullptr, [&](const Notification&) { finished = true; },
      NotificationCenter::Delivery::MainThread);
  std::shared_ptr<VXLedraLibrary> library = openLibrary(packageUrl);
  setLibrarySyncObserverFactory(nullptr);
  const QDeadlineTimer deadline(20000);
  while (!finished && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  NotificationCenter::defaultCenter().removeObserver(observerId);
  if (finished) return library;
  library->close();
  return nullptr;
}

std::shared_ptr<DocumentSchema> documentWithUid(ObjectContext& moc, const QString& uid) {
  FetchRequest request(DocumentSchema::kEntityName);
  request.predicate = Predicate::compare(QStringLiteral("uid"), ComparisonOperator::Equal, uid);
  const auto found = qyFetchRequest(moc, request);
  // A failed fetch, no match and several matches all give null, so a null result alone does not
  // prove that the document is absent.
  if (!found || found->size() != 1) return nullptr;
  return std::dynamic_pointer_cast<DocumentSchema>(found->front());
}

}  // namespace qd::testing
