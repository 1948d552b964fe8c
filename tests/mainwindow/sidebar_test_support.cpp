/*
 * Implements the library fixture and the helpers that the sidebar tests share. SetUp opens a
 * library from the test's package; settings changes, tree builds and counts then work on that
 * library's main context. TearDown closes it and puts back the process-wide defaults and clock
 * that a test may have changed.
 */
#include "sidebar_test_support.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include "foundation/pasteboard_items.h"
#include "platform/kit/dates.h"
#include "platform/kit/user_defaults.h"
#include "platform/store/context_operations.h"
#include "window/sidebar/sidebar_settings.h"

namespace qd::testing {

void SidebarLibraryTest::SetUp() {
  library_ = openLibrary(package_);
  // A fatal failure here makes GoogleTest skip the test body, but TearDown still runs, hence its
  // null check.
  ASSERT_TRUE(library_ && library_->moc());
}

void SidebarLibraryTest::TearDown() {
  if (library_) library_->close();
  UserDefaults::standard().setValue(kShowUnconfirmedDefaultsKey, Value(false));
  Clock::resetForTesting();
}

void SidebarLibraryTest::setShared(const char* key, const Value& value) {
  library_->settingsSynced()->setValue(QLatin1String(key), value);
  ASSERT_TRUE(qySaveAndHandleError(moc()));
}

void SidebarLibraryTest::setShowUnconfirmed(bool on) {
  UserDefaults::standard().setValue(kShowUnconfirmedDefaultsKey, Value(on));
}

TreeContent SidebarLibraryTest::build() { return factory_.generateContent(moc(), sidebarSettingsOf(*library_)); }

int64_t SidebarLibraryTest::countInMemory(const Predicate& predicate) {
  int64_t count = 0;
  for (const RecordPtr& record :
       qyFetch(moc(), QStringLiteral("DocumentSchema"), std::nullopt).value_or(std::vector<RecordPtr>{}))
    if (predicate.evaluate(*record)) ++count;
  return count;
}

bool waitFor(const std::function<bool()>& done) {
  const QDeadlineTimer deadline(20000);
  // The condition is tested before the deadline, so one that already holds returns without
  // handling an event.
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

std::unique_ptr<QMimeData> documentPayload(const QStringList& uids, const QString& libraryUid) {
  ValueArray items;
  for (const QString& uid : uids)
    items.push_back(Value{{QStringLiteral("id"), Value(libraryUid)},
                          {QStringLiteral("items"), Value(ValueArray{Value{{QStringLiteral("id"), Value(uid)}}})}});
  auto data = std::make_unique<QMimeData>();
  data->setData(kOwnPasteboardType, encodePasteboardItems(items));
  return data;
}

std::vector<QString> uidsOf(const TreeContent& content) {
  std::vector<QString> uids;
  // A node without a uid gives an empty string, which keeps positions in line with the content.
  for (const TreeObjectPtr& node : content) uids.push_back(node->uid().value_or(QString()));
  return uids;
}

}  // namespace qd::testing
