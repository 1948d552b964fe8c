/*
 * Checks the notifications that tell the interface what to refresh, from the list of names to the
 * posts caused by imports and by saved records. A recorder observes each name in the catalogue and
 * keeps what arrives in order. The import tests change the operation count and read the progress
 * objects. The change tests save once to get rid of earlier posts, change a record, save again,
 * let the main thread deliver, and compare the names in order.
 */
#include "sidebar_test_support.h"

#include "foundation/interface_notifications.h"
#include "import/module/vx_import.h"
#include "model/record_lookup.h"
#include "model/schema_classes.h"
#include "platform/kit/log.h"
#include "platform/store/context_operations.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <set>
#include <thread>

namespace qd::testing {
namespace {

// The change-driven notifications in the order they arrive, with their objects.
class Recorder {
 public:
  Recorder() {
    for (const QString& name : interfaceNotificationNames())
      observers_.observe(name, [this](const Notification& n) {
        // The common prefix is cut off, so "NOTIFICATION_shouldUpdateTree" is kept as
        // "shouldUpdateTree". The catalogue test makes sure that each name has it.
        names.push_back(n.name.mid(QStringLiteral("NOTIFICATION_").size()));
        objects.push_back(notificationObject(n));
        userInfos.push_back(n.userInfo);
      });
  }
  // The three lists grow together, so one index gives the name, object and user info of the same
  // notification.
  std::vector<QString> names;
  std::vector<Value> objects;
  std::vector<ValueObject> userInfos;

 private:
  // The callbacks capture this recorder. As the last member the observers are destroyed first,
  // before the lists the callbacks write to.
  NotificationObservers observers_;
};

TEST(InterfaceNotificationsTest, TheCatalogueHasTwentyTwoDistinctNames) {
  // The set drops repeats, so two equal names among the 22 would leave 21 and fail the count.
  std::set<QString> names;
  for (const QString& name : interfaceNotificationNames()) {
    EXPECT_TRUE(name.startsWith(QStringLiteral("NOTIFICATION_"))) << name.toStdString();
    names.insert(name);
  }
  EXPECT_EQ(names.size(), 22u);
}

TEST(InterfaceNotificationsTest, ObserversGoWithTheirHolder) {
  int calls = 0;
  {
    NotificationObservers observers;
    observers.observe(kShouldUpdateTreeCellNotification, [&](const Notification&) { ++calls; });
    postInterfaceNotification(kShouldUpdateTreeCellNotification);
    EXPECT_EQ(calls, 1);
  }
  postInterfaceNotification(kShouldUpdateTreeCellNotification);
  EXPECT_EQ(calls, 1);
}

TEST(InterfaceNotificationsTest, APostOffTheMainThreadIsLoggedAndDeliveredOnTheMainThread) {
  // The handler may run on the posting thread, hence the atomic.
  std::atomic<int> assertions = 0;
  const int handler = LumoLog::shared().addHandler([&](const LogLine& line) {
    if (line.message.contains(QStringLiteral("Code running outside of main thread."))) ++assertions;
  });
  QThread* deliveredOn = nullptr;
  NotificationObservers observers;
  observers.observe(kShouldUpdateBadgeNotification, [&](const Notification&) { deliveredOn = QThread::currentThread(); });
  std::thread([] { postInterfaceNotification(kShouldUpdateBadgeNotification); }).join();
  // The post is only queued when the thread ends. The main thread has not run its event loop
  // since, so nothing can have arrived yet.
  EXPECT_EQ(deliveredOn, nullptr);  // not on the posting thread
  ASSERT_TRUE(waitFor([&] { return deliveredOn != nullptr; }));
  EXPECT_EQ(deliveredOn, QCoreApplication::instance()->thread());
  EXPECT_EQ(assertions.load(), 1);
  // The handler refers to a local variable, so it has to be gone before the test returns.
  LumoLog::shared().removeHandler(handler);
}

TEST(InterfaceNotificationsTest, AnImportQueueFromZeroToThreeAndBackPostsItsProgress) {
  VXImport import;
  Recorder recorder;
  // The maximum is the highest count since the queue was last empty, and the value is that maximum
  // less the current count. Falling from 3 to 2 gives a maximum of 3 and a value of 1, and
  // reaching 0 sets both back to 0.
  for (int count : {1, 2, 3, 2, 1, 0}) import.updateOperationCount(count);
  std::vector<std::pair<int64_t, int64_t>> progress;
  for (const Value& object : recorder.objects)
    progress.emplace_back(object["max"].toInt(), object["value"].toInt());
  EXPECT_EQ(progress, (std::vector<std::pair<int64_t, int64_t>>{{1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}, {0, 0}}));
}

TEST(InterfaceNotificationsTest, TheRealImportQueueReportsEveryCountInOrder) {
  VXImport import;
  import.kickOffImports();
  Recorder recorder;
  std::atomic<bool> release = false;
  // The blocks spin until released, so none can finish before all three are queued. The count
  // therefore goes 1, 2, 3 and then 2, 1, 0, which makes the six posts expected below.
  for (int i = 0; i < 3; ++i)
    import.importQueue().addBlock([&] {
      while (!release) std::this_thread::yield();
    });
  release = true;
  import.importQueue().waitUntilAllOperationsAreFinished();
  // The counts reach the recorder through the main thread's event loop, which has to run until the
  // last post, with maximum 0, has come.
  ASSERT_TRUE(waitFor([&] {
    return !recorder.objects.empty() && recorder.objects.back()["max"].toInt() == 0;
  }));
  EXPECT_EQ(recorder.objects.front()["max"].toInt(), 1);
  EXPECT_EQ(recorder.objects.size(), 6u);
  int64_t highest = 0;
  for (const Value& object : recorder.objects) highest = std::max(highest, object["max"].toInt());
  EXPECT_EQ(highest, 3);
}

class ChangeNotificationsTest : public SidebarLibraryTest {
 protected:
  // Saves and lets the main thread deliver what the change collection posted.
  // The change collection is attached once the first sync run has ended.
  void SetUp() override {
    library_ = openAndWaitForFirstRun(package_);
    ASSERT_TRUE(library_);
  }
  // Each call starts with a new recorder, so a test calls this once after its setup and throws the
  // result away. The dashboard update is removed from the returned names only; the recorder still
  // holds it, so an index into the result need not fit the recorder's lists.
  std::vector<QString> saveAndRecord() {
    recorder_ = std::make_unique<Recorder>();
    EXPECT_TRUE(qySaveAndHandleError(moc()));
    drain();
    std::vector<QString> names = recorder_->names;
    std::erase(names, QStringLiteral("shouldUpdateDashboard"));
    return names;
  }
  // Lets the main thread deliver what earlier changes posted.
  static void drain() {
    // Several turns are run because a delivered notification can make its receiver post another,
    // as the document count does.
    for (int turn = 0; turn < 5; ++turn) {
      QCoreApplication::sendPostedEvents();
      QCoreApplication::processEvents();
    }
  }
  std::unique_ptr<Recorder> recorder_;
};

TEST_F(ChangeNotificationsTest, ConfirmingADocumentUpdatesItsBadgeAndCellButNotTheTree) {
  auto document = insertDocument(moc());
  saveAndRecord();
  document->setValue(QStringLiteral("confirmed"), Value(true));
  EXPECT_EQ(saveAndRecord(), (std::vector<QString>{"shouldUpdateBadge", "shouldUpdateTableCell"}));
  // This index goes into the unfiltered recording, where the cell update must be the second entry.
  const ValueObject& cell = recorder_->userInfos[1];
  EXPECT_EQ(cell.at(QStringLiteral("row")).toInt(), document->objectId().row);
}

TEST_F(ChangeNotificationsTest, RenamingATagUpdatesTheTreeAndDeletingItTheViewToo) {
  auto tag = insertRecord<TagSchema>(std::nullopt, QStringLiteral("Travel"), moc());
  saveAndRecord();
  tag->setValue(QStringLiteral("title"), Value(QStringLiteral("Trips")));
  EXPECT_EQ(saveAndRecord(), (std::vector<QString>{"shouldUpdateTree"}));
  // Deletion here sets a flag and keeps the record, so it reaches the notifications as an ordinary
  // change of a value.
  tag->setValue(QStringLiteral("deleted_"), Value(true));
  EXPECT_EQ(saveAndRecord(), (std::vector<QString>{"shouldUpdateTree", "shouldUpdateView"}));
}

TEST_F(ChangeNotificationsTest, AnySharedSettingUpdatesTheView) {
  // Fetches the settings and saves once first, so that what this posts does not mix with the
  // change under test.
  library_->settingsSynced();
  saveAndRecord();
  library_->settingsSynced()->setValue(QStringLiteral("sShowNotes"), Value(true));
  EXPECT_EQ(saveAndRecord(), (std::vector<QString>{"shouldUpdateView"}));
}

TEST_F(ChangeNotificationsTest, ANewDocumentAsksForTheCountWhichPostsTheNewNumber) {
  library_->handleDocumentsCount();
  saveAndRecord();
  insertDocument(moc());
  const std::vector<QString> names = saveAndRecord();
  EXPECT_EQ(std::count(names.begin(), names.end(), QStringLiteral("shouldCheckDocumentCount")), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), QStringLiteral("didChangeDocumentCount")), 1);
  // Walks the recorder's own names and not the filtered copy, because only those line up with the
  // objects.
  for (size_t i = 0; i < recorder_->names.size(); ++i)
    if (recorder_->names[i] == QStringLiteral("didChangeDocumentCount"))
      EXPECT_EQ(recorder_->objects[i].toInt(), library_->count());
}

TEST_F(ChangeNotificationsTest, AllSixComeInTheirOrder) {
  auto document = insertDocument(moc());
  saveAndRecord();
  // The three changes go into one save, and each kind of update must come once, however many of
  // the fields ask for it.
  document->setValue(QStringLiteral("date"), Value(QDateTime::currentDateTime()));
  document->setValue(QStringLiteral("confirmed"), Value(true));
  document->setValue(QStringLiteral("archived"), Value(true));
  std::vector<QString> names = saveAndRecord();
  std::erase(names, QStringLiteral("didChangeDocumentCount"));  // the library's answer to the count request
  EXPECT_EQ(names, (std::vector<QString>{"shouldUpdateTree", "shouldUpdateBadge", "shouldUpdatePDFView",
                                         "shouldUpdateTableCell", "shouldCheckDocumentCount", "shouldUpdateView"}));
}

}  // namespace
}  // namespace qd::testing
