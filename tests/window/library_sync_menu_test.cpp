/*
 * Drives the sync commands of a library window through the application object: a menu command or a
 * window activation must queue a run on the sync engine, and the full sync must rebuild the local
 * store under an unchanged package. The fixture creates a package in a temporary folder, installs
 * the engine and waits until the library has loaded; TearDown takes back the settings that live
 * outside the fixture. The helpers look up the current document at each call, so they still work
 * after the library has closed and opened again.
 */
#include "library/window/library_sync_menu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "library/library_sync_engine.h"
#include "library/library_sync_observer.h"
#include "library/new_library/create_library.h"
#include "library/vx_ledra_library.h"
#include "library/window/library_window_app.h"
#include "library/window/vx_ledra_window_controller.h"
#include "library/window/vx_library_window.h"
#include "model/document_schema.h"
#include "platform/store/context_operations.h"
#include "sync/sync_data_observer.h"

namespace qd {
namespace {

// Every file of the package by its path inside it, with the SHA-256 of its bytes.
std::map<QString, QByteArray> packageHashes(const QString& package) {
  std::map<QString, QByteArray> hashes;
  // Hidden and system entries are listed too, so a stray dot file in the package would also show
  // as a difference.
  QDirIterator it(package, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    // The key is relative to the package, so a file that is added, removed or renamed shows as a
    // different key and changed content as a different hash.
    hashes[QDir(package).relativeFilePath(path)] =
        QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
  }
  return hashes;
}

// A library opened in its window by the application, with the sync engine attached.
class LibrarySyncMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(createLibraryPackage(url(), QStringLiteral("EUR"), {}), std::nullopt);
    // The engine has to be in place before the opening, because the tests expect to find it as the
    // sync observer of the opened library.
    installLibrarySyncEngine();
    open();
  }
  void TearDown() override {
    // SetUp can stop before any document is open, hence the check.
    if (app_.document()) app_.document()->close();
    setLibrarySyncObserverFactory(nullptr);
    setSyncRunsFinishLoading(false);
  }
  QUrl url() const { return QUrl::fromLocalFile(dir_.filePath(QStringLiteral("Books.quilldesk"))); }
  void open() {
    // The spy exists before the call, so an opening reported at once is not missed. The signal
    // alone is not enough: the wait also needs the controller to have finished loading.
    QSignalSpy opened(&app_, &LibraryWindowApp::opened);
    app_.openLibrary(url());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty() && loaded(); }, 20000));
  }
  bool loaded() const { return app_.document() && app_.document()->windowController()->didFinishLoading(); }
  VXLedraLibrary& library() const { return *app_.document()->library(); }
  // Valid only while a document is open and its library's observer is the sync engine.
  SyncDataObserverCRDT& engine() const { return *syncEngineOf(library().syncObserver()); }
  // Finds the action by its object name and gives null when the menu bar has none of that name.
  QAction* command(const QString& name) const {
    return app_.document()->windowController()->libraryWindow()->menuBar()->findChild<QAction*>(name);
  }

  QTemporaryDir dir_;
  LibraryWindowApp app_;
};

TEST_F(LibrarySyncMenuTest, SyncNowQueuesARun) {
  QAction* sync = command(QStringLiteral("doSync"));
  ASSERT_NE(sync, nullptr);
  const int64_t before = engine().syncRunsQueued();
  sync->trigger();
  EXPECT_EQ(engine().syncRunsQueued(), before + 1);
}

bool activate(QWidget& window) {
  window.activateWindow();
  return QTest::qWaitForWindowActive(&window);
}

// Another window of the program becoming active syncs, and so does the library window's return;
// a menu taking the focus for a moment does not.
TEST_F(LibrarySyncMenuTest, WindowsBecomingActiveSyncButMenusDoNot) {
  QWidget* libraryWindow = app_.document()->windowController()->libraryWindow();
  ASSERT_TRUE(activate(*libraryWindow));
  const int64_t activations = library().windowActiveCount();
  // Both counts are taken once the window is active, so the activation just made does not enter
  // the differences below.
  const int64_t runs = engine().syncRunsQueued();

  QMenu menu;
  menu.addAction(QStringLiteral("Nothing"));
  menu.popup(QPoint(10, 10));
  // The menu must really hold the focus first; closing it earlier would not show that a menu with
  // the focus leaves the count alone.
  ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == menu.windowHandle(); }, 20000));
  menu.close();
  activate(*libraryWindow);
  EXPECT_EQ(library().windowActiveCount(), activations);

  QWidget other;
  other.show();
  ASSERT_TRUE(activate(other));
  ASSERT_TRUE(activate(*libraryWindow));
  // One activation is the other window's and one the library window's return, so a count of 3
  // would become 5; the runs rise by the same 2.
  EXPECT_EQ(library().windowActiveCount(), activations + 2);
  EXPECT_EQ(engine().syncRunsQueued(), runs + 2);
}

// The library closes with its window and opens again in a new one, with a new client id and
// a local store rebuilt from the change log: the same documents, the same files, and not one
// byte of the package changed.
TEST_F(LibrarySyncMenuTest, RebuildingTheLocalCopyKeepsDocumentsAndThePackage) {
  std::map<QString, QString> titles;
  QString assetDocument;
  for (int i = 0; i < 3; ++i) {
    std::shared_ptr<DocumentSchema> document = DocumentSchema::qyMakeDocumentSchemaWithMOC(*library().moc());
    document->setValue(QStringLiteral("title"), Value(QStringLiteral("Invoice %1").arg(i)));
    titles[document->uid()] = document->title();
    if (i == 0) {
      document->qyAssetSetWithData("%PDF-1.4 the stored file", QStringLiteral("invoice.pdf"),
                                   QStringLiteral("application/pdf"));
      assetDocument = document->uid();
    }
  }
  // Saving and draining come before the hashes, so that changes still on their way to the package
  // do not appear later as a difference.
  library().saveDocument();
  engine().changeLog().drain();
  const QString oldClient = library().syncState()->localClientId();
  const QUrl oldDatabase = library().syncState()->databaseFileUrl();
  const std::map<QString, QByteArray> before = packageHashes(url().toLocalFile());
  ASSERT_GE(before.size(), 3u);  // info file, change log and the stored file
  VXLibraryWindow* oldWindow = app_.document()->windowController()->libraryWindow();
  // Held weakly, as a shared pointer here would keep the old library alive and the check for its
  // end could not pass.
  const std::weak_ptr<VXLedraLibrary> oldLibrary = app_.document()->library();

  QSignalSpy opened(&app_, &LibraryWindowApp::opened);
  QSignalSpy quit(&app_, &LibraryWindowApp::lastWindowClosed);
  command(QStringLiteral("doSyncFull"))->trigger();
  // The old window is hidden by the time the command returns; its pointer is not used after this
  // line.
  EXPECT_FALSE(oldWindow->isVisible());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty() && loaded(); }, 20000));
  // For a while no library window is shown, and this must not count as the last window closing.
  EXPECT_TRUE(quit.isEmpty());
  EXPECT_TRUE(oldLibrary.expired());
  EXPECT_TRUE(app_.document()->windowController()->libraryWindow()->isVisible());

  EXPECT_NE(library().syncState()->localClientId(), oldClient);
  EXPECT_TRUE(library().syncState()->freshBuild());
  EXPECT_EQ(library().syncState()->databaseFileUrl(), oldDatabase);  // the same place, made anew
  for (const auto& [uid, title] : titles) {
    // The documents are looked up by uid in the new library's context, since the objects made
    // above belonged to the old library.
    FetchRequest request(DocumentSchema::kEntityName);
    request.predicate = Predicate::compare(QStringLiteral("uid"), ComparisonOperator::Equal, uid);
    const std::optional<std::vector<RecordPtr>> found = qyFetchRequest(*library().moc(), request);
    ASSERT_TRUE(found && found->size() == 1) << title.toStdString();
    auto document = std::dynamic_pointer_cast<DocumentSchema>(found->front());
    EXPECT_EQ(document->title(), title);
    if (uid == assetDocument) EXPECT_EQ(document->qyAssetData(), QByteArray("%PDF-1.4 the stored file"));
  }
  // Closing comes before the second hashing, so anything written while closing would be noticed as
  // well.
  app_.document()->close();
  EXPECT_EQ(packageHashes(url().toLocalFile()), before);
}

}  // namespace
}  // namespace qd
