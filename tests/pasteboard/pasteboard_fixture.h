// Two library packages in one temporary folder: A is open with its import module running
// (the import tests' fixture); B is opened on demand. Documents are made with stored files.

#ifndef QUILLDESK_TESTS_PASTEBOARD_PASTEBOARD_FIXTURE_H_
#define QUILLDESK_TESTS_PASTEBOARD_PASTEBOARD_FIXTURE_H_

#include "import_library_fixture.h"

#include "platform/kit/log.h"
#include "platform/kit/notification_center.h"

#include <QRegularExpression>

#include <mutex>
#include "uikit/vx_window.h"
#include "library/window/vx_ledra_window_controller.h"

namespace qd::test {

// The messages logged at a level, on any thread, while it lives.
class LogCapture {
 public:
  // The handler keeps a pointer to this object and may run on any thread, so the list is touched
  // only under the lock.
  explicit LogCapture(int level) {
    id_ = LumoLog::shared().addHandler([this, level](const LogLine& line) {
      const std::lock_guard lock(mutex_);
      if (line.level == level) messages_ << line.message;
    });
  }
  // Removes the handler while the mutex and the list still exist, as members are destroyed only
  // after this body.
  ~LogCapture() { LumoLog::shared().removeHandler(id_); }
  // The pattern may match anywhere in a message unless it is anchored.
  qsizetype count(const QString& pattern) const {
    const std::lock_guard lock(mutex_);
    return messages_.filter(QRegularExpression(pattern)).size();
  }

 private:
  int id_ = 0;
  mutable std::mutex mutex_;
  QStringList messages_;
};

// Adds two things to the import fixture: a record of the tree nodes that the code asked to select,
// and a second library for tests that need two.
class PasteboardTest : public ImportLibraryTest {
 protected:
  void SetUp() override {
    ImportLibraryTest::SetUp();
    selectObserver_ = NotificationCenter::defaultCenter().addObserver(
        kShouldSelectTreeNodeNotification, nullptr,
        [this](const Notification& n) { selectedNodes_ << Value(n.userInfo)[QStringLiteral("object")].toString(); });
  }

  // The observer goes first, because its callback writes into this fixture. Library B is closed
  // only after its imports have run out and its import module is released. Both pointers are null
  // in tests that never called openB.
  void TearDown() override {
    NotificationCenter::defaultCenter().removeObserver(selectObserver_);
    if (importB_) waitForImports(*importB_);
    importB_.reset();
    if (libraryB_) libraryB_->close();
    ImportLibraryTest::TearDown();
  }

  // Without a file the document has no asset. With one, the asset is named after the title, so
  // "Bill" is stored as "Bill.pdf". The document is saved before it is returned.
  std::shared_ptr<DocumentSchema> makeDocument(const QString& title, const std::optional<QByteArray>& file) {
    auto document = DocumentSchema::qyMakeDocumentSchemaWithMOC(*library_->moc());
    document->setValue(QStringLiteral("title"), title);
    if (file) document->qyAssetSetWithData(*file, title + QStringLiteral(".pdf"), QStringLiteral("application/pdf"));
    EXPECT_TRUE(qySaveAndHandleError(*library_->moc()));
    return document;
  }

  // The package has to be created before it can be read, and the import module is configured
  // before its imports start. A failed assertion leaves only this function, so the calling test
  // continues.
  void openB() {
    const QUrl url = QUrl::fromLocalFile(dir_.filePath(QStringLiteral("B.quilldesk")));
    StateCreate defaults;
    ASSERT_FALSE(createLibraryPackage(url, defaults.currency(), defaults.taxRates()));
    libraryB_ = VXLedraLibrary::create();
    ASSERT_FALSE(libraryB_->read(url));
    importB_ = VXImport::of(*libraryB_);
    ASSERT_TRUE(importB_);
    importB_->configure();
    importB_->kickOffImports();
  }

  // The imports hop to the main thread, which therefore keeps turning while they run.
  static void waitForImports(VXImport& import) {
    // The fixed pause lets work that starts through the event loop reach the queue; an empty queue
    // right at the start would otherwise end the wait too early. The next line then allows up to a
    // minute.
    QTest::qWait(50);
    EXPECT_TRUE(QTest::qWaitFor([&] { return import.importQueue().operationCount() == 0; }, 60000));
    // Delivers what the last operation posted to the main thread, so that its effects are visible
    // to the caller.
    QCoreApplication::processEvents();
  }

  // A failed fetch gives an empty list, just like a library without documents.
  static std::vector<std::shared_ptr<DocumentSchema>> documentsOf(VXLedraLibrary& library) {
    std::vector<std::shared_ptr<DocumentSchema>> result;
    for (const RecordPtr& record :
         qyFetch(*library.moc(), DocumentSchema::kEntityName, std::nullopt).value_or(std::vector<RecordPtr>{}))
      if (auto document = std::dynamic_pointer_cast<DocumentSchema>(record)) result.push_back(document);
    return result;
  }

  std::shared_ptr<VXLedraLibrary> libraryB_;
  std::shared_ptr<VXImport> importB_;
  QStringList selectedNodes_;
  NotificationCenter::ObserverId selectObserver_{};
};

}  // namespace qd::test

#endif  // QUILLDESK_TESTS_PASTEBOARD_PASTEBOARD_FIXTURE_H_
