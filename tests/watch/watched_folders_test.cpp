// Watched folders end to end: a real library, the inotify observer, the import queue and
// the trash, in a temporary home folder.

#include "import_library_fixture.h"
#include "import/sources/vx_settings_tracked_folders.h"
#include "import/sources/vx_sources.h"
#include "library/window/library_window_document.h"
#include "window/main_view_controller.h"
#include "platform/kit/user_defaults.h"
#include "uikit/open_url.h"
#include "text_pdf.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QPushButton>
#include <QUrlQuery>
#include <QDir>
#include <QTableWidget>
#include <QStandardPaths>

namespace qd::test {
namespace {

// An upper limit only: qWaitFor returns as soon as its condition holds, so a generous value costs
// time only in a failing test.
constexpr int kWaitMs = 30000;

// Adds the watched folders to the library fixture. Files put into a folder below the temporary
// home reach the import queue through sources_, and each import pass is noted in passes_, so a
// test can tell which folder claimed a file and how often.
class WatchedFoldersTest : public ImportLibraryTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    savedHome_ = qgetenv("HOME");
    qputenv("HOME", home_.path().toUtf8());
    // The trash goes below the data folder, which must exist for it to be used.
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    // Comes after HOME is changed, so that the library and its modules never see the real home
    // folder.
    ImportLibraryTest::SetUp();
    attachSources();
  }
  void TearDown() override {
    // Waits for running imports before the library under them is taken down. A test that has
    // already let go of import_ skips this.
    if (import_) drain();
    ImportLibraryTest::TearDown();
    qputenv("HOME", savedHome_);
  }

  // The sources belong to one library object, so this runs again after each reopening; otherwise
  // passes of the new library would go unrecorded.
  void attachSources() {
    sources_ = VXSources::of(*library_);
    ASSERT_TRUE(sources_);
    sources_->setPassListener([this](const SourceSchema& source, const QStringList& paths, const VXImportSessionPtr&) {
      passes_.append({source.text(QStringLiteral("folderPath")).value_or(QString()), paths});
    });
  }

  QString folder(const QString& name) {
    const QString path = home_.filePath(name);
    EXPECT_TRUE(QDir().mkpath(path));
    return path;
  }
  // Written beside the folder, then moved in whole, as a file manager's copy ends.
  static QString copyInto(const QString& folder, const QString& name, const QByteArray& bytes) {
    // For a folder In this is a hidden file beside it, on the same file system. The rename then
    // shows the file under its final name in one step, with all its bytes.
    const QString staging = folder + QStringLiteral("/../.staging-") + name;
    QFile file(staging);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    const QString target = folder + QLatin1Char('/') + name;
    // QFile::rename does not overwrite, so each name can be used only once per folder.
    EXPECT_TRUE(QFile::rename(staging, target));
    return target;
  }
  // Import operations finish on the main thread: the queue is waited for with events running.
  void drain() {
    EXPECT_TRUE(QTest::qWaitFor([&] { return import_->importQueue().operationCount() == 0; }, kWaitMs));
  }
  bool waitForDocuments(size_t count) {
    // Asks for the exact number, so an extra document seen at a check makes the wait run out. One
    // that arrives later goes unnoticed, which is why some tests drain the queue and count again.
    return QTest::qWaitFor([&] { return documents().size() == count; }, kWaitMs);
  }
  // Read again, with its import module idle until configured and kicked off.
  void reopenIdle() {
    // The order matters: the address is read while the library is still open, the queue runs
    // empty, and both modules are released before the library they belong to is closed and
    // replaced.
    const QUrl url = library_->fileURL();
    drain();
    import_.reset();
    sources_.reset();
    library_->close();
    library_ = VXLedraLibrary::create();
    // read() gives back an error, so false means success.
    ASSERT_FALSE(library_->read(url));
    // Done before the import module exists, so the cache already reflects the stored documents
    // when the first import starts.
    library_->duplicatesCache().rebuild(*library_->moc());
    import_ = VXImport::of(*library_);
    attachSources();
  }
  void reopen() {
    reopenIdle();
    import_->configure();
    import_->kickOffImports();
  }

  QTemporaryDir home_;
  QByteArray savedHome_;
  std::shared_ptr<VXSources> sources_;
  // One entry for each import pass: the path of the watched folder and the files handed over for
  // it.
  QList<QPair<QString, QStringList>> passes_;
};

TEST_F(WatchedFoldersTest, ACopiedPdfIsImportedAndTrashedWithDeleteAfterImport) {
  const QString in = folder(QStringLiteral("In"));
  // The result is a refusal text, so false means the folder was accepted. The last argument asks
  // for files to be deleted after import.
  ASSERT_FALSE(sources_->addTrackedFolder(in, true, true));
  const QString path = copyInto(in, QStringLiteral("invoice.pdf"), invoicePdf());
  ASSERT_TRUE(waitForDocuments(1));
  // The file goes only after its import, so the document can be there while the file still is;
  // this needs a wait of its own.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(path); }, kWaitMs));
  const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                        QStringLiteral("/Trash/files/invoice.pdf");
  EXPECT_TRUE(QFile::exists(trash));
  EXPECT_TRUE(alerts_.isEmpty()) << alerts_.join(u'\n').toStdString();
}

TEST_F(WatchedFoldersTest, AFolderNamedLikeTheStartOfAnotherDoesNotClaimItsFiles) {
  const QString in = folder(QStringLiteral("In"));
  const QString inbox = folder(QStringLiteral("Inbox"));
  // Only In deletes after import. If it claimed the file in Inbox, the file would vanish and the
  // pass would carry the wrong folder.
  ASSERT_FALSE(sources_->addTrackedFolder(in, true, true));
  ASSERT_FALSE(sources_->addTrackedFolder(inbox, true, false));
  const QString path = copyInto(inbox, QStringLiteral("letter.pdf"), invoicePdf());
  ASSERT_TRUE(waitForDocuments(1));
  drain();
  // Leaves time for a wrong second pass to show up; draining alone would miss one that has not
  // been queued yet.
  QTest::qWait(3000);
  EXPECT_EQ(documents().size(), 1u);
  EXPECT_TRUE(QFile::exists(path));
  ASSERT_EQ(passes_.size(), 1);
  EXPECT_EQ(passes_.first().first, inbox);
}

TEST_F(WatchedFoldersTest, APdfWrittenInTwoHalvesIsImportedOnceWhole) {
  const QString in = folder(QStringLiteral("In"));
  ASSERT_FALSE(sources_->addTrackedFolder(in, true, true));
  const QByteArray pdf = invoicePdf();
  const QString path = in + QStringLiteral("/slow.pdf");
  {
    // The block closes the file, so the first half looks like a finished write. Only its missing
    // end tells that more is to come.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pdf.left(pdf.size() / 2));
  }
  // Long enough for the half to stand still past the settle time, so what holds it back is its
  // content and not its age.
  QTest::qWait(4000);
  EXPECT_TRUE(documents().empty());
  EXPECT_TRUE(QFile::exists(path));
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(pdf.mid(pdf.size() / 2));
  }
  ASSERT_TRUE(waitForDocuments(1));
  drain();
  EXPECT_EQ(documents().size(), 1u);
  EXPECT_TRUE(alerts_.isEmpty());
  // A single pass shows that the half was never handed to the import, not merely that the import
  // failed on it.
  ASSERT_EQ(passes_.size(), 1);
}

TEST_F(WatchedFoldersTest, EmptyFilesAndHiddenPathsImportNothing) {
  const QString in = folder(QStringLiteral("In"));
  ASSERT_FALSE(sources_->addTrackedFolder(in, true, false));
  copyInto(in, QStringLiteral("empty.pdf"), QByteArray());
  copyInto(in, QStringLiteral(".hidden.pdf"), invoicePdf());
  QDir().mkpath(in + QStringLiteral("/.cache/deep"));
  // The file itself has a plain name; it is skipped because a folder above it is hidden.
  copyInto(in + QStringLiteral("/.cache/deep"), QStringLiteral("x.pdf"), invoicePdf());
  // There is no event to wait for when nothing should happen, so the test gives a wrong import
  // five seconds to appear.
  QTest::qWait(5000);
  drain();
  EXPECT_TRUE(documents().empty());
  EXPECT_TRUE(passes_.isEmpty());
  EXPECT_TRUE(alerts_.isEmpty());
}

TEST_F(WatchedFoldersTest, TwoFoldersInOneReportGiveTwoSessions) {
  const QString a = folder(QStringLiteral("A"));
  const QString b = folder(QStringLiteral("B"));
  ASSERT_FALSE(sources_->addTrackedFolder(a, true, false));
  ASSERT_FALSE(sources_->addTrackedFolder(b, true, false));
  const QString inA = copyInto(a, QStringLiteral("one.pdf"), invoicePdf(QStringLiteral("One Ltd"), 1));
  const QString inB = copyInto(b, QStringLiteral("two.pdf"), invoicePdf(QStringLiteral("Two Ltd"), 2));
  // Hands over both paths in one call instead of relying on the observer to group them. The
  // observer may report the same files as well; exactly two passes show that neither was taken
  // twice.
  sources_->handleObservedPaths({inA, inB});
  ASSERT_TRUE(waitForDocuments(2));
  ASSERT_EQ(passes_.size(), 2);
  for (const auto& [folderPath, paths] : passes_) {
    ASSERT_EQ(paths.size(), 1);
    EXPECT_EQ(QFileInfo(paths.first()).path(), folderPath);
  }
}

TEST_F(WatchedFoldersTest, ARestartImportsOnlyTheNewFiles) {
  const QString in = folder(QStringLiteral("In"));
  // Already there when the folder is added, so it must be found by listing the folder and not
  // through a change event.
  copyInto(in, QStringLiteral("old.pdf"), invoicePdf(QStringLiteral("Old Ltd"), 1));
  ASSERT_FALSE(sources_->addTrackedFolder(in, true, false));
  ASSERT_TRUE(waitForDocuments(1));
  drain();
  library_->saveDocument();
  // With the observer stopped, new.pdf arrives unnoticed, as it would while the program is closed.
  // Saving beforehand keeps old.pdf known to the reopened library.
  sources_->stopAll();
  copyInto(in, QStringLiteral("new.pdf"), invoicePdf(QStringLiteral("New Ltd"), 2));
  reopen();
  ASSERT_TRUE(waitForDocuments(2));
  drain();
  // Gives old.pdf time to come in again by mistake before the documents are counted.
  QTest::qWait(3000);
  EXPECT_EQ(documents().size(), 2u);
}

TEST_F(WatchedFoldersTest, TheLibraryWindowStartsTheWatchedFolders) {
  const QString in = folder(QStringLiteral("In"));
  ASSERT_FALSE(sources_->addTrackedFolder(in, true, false));
  drain();
  library_->saveDocument();
  sources_->stopAll();
  copyInto(in, QStringLiteral("arrived.pdf"), invoicePdf());
  reopenIdle();
  // The library is open again but its imports have not been kicked off. The file must stay
  // untouched until the window shows.
  QTest::qWait(1500);
  EXPECT_TRUE(documents().empty()) << "imported before the window showed";
  VXMainViewController::install();
  std::unique_ptr<LibraryWindowDocument> window = LibraryWindowDocument::show(library_);
  EXPECT_TRUE(waitForDocuments(1));
  drain();
  window->close();
  // Left empty so that TearDown does not ask for the queue again; it was drained before the window
  // closed.
  import_.reset();
}

TEST_F(WatchedFoldersTest, RemoveTrackerDeletesTheRecordAndContinueKeepsIt) {
  // The round that keeps its record comes first, so that record is still there when the other is
  // deleted. This gives the single one counted at the end.
  for (const bool remove : {false, true}) {
    const QString gone = folder(remove ? QStringLiteral("GoneR") : QStringLiteral("GoneC"));
    ASSERT_FALSE(sources_->addTrackedFolder(gone, true, false));
    ASSERT_TRUE(QDir(gone).removeRecursively());
    QString asked;
    // Set anew in each round, because it refers to that round's own variable.
    sources_->setRemoveTrackerQuestion([&](const QString& path) {
      asked = path;
      return remove;
    });
    std::shared_ptr<SourceSchema> source;
    for (const auto& s : SourceSchema::qyAllActiveWithMoc(*library_->moc()))
      if (s->text(QStringLiteral("folderPath")) == gone) source = s;
    ASSERT_TRUE(source);
    // The sync fails whichever answer is given, as the folder is gone in both rounds; the answer
    // decides only about the record.
    EXPECT_FALSE(sources_->syncSource(source));
    EXPECT_EQ(asked, gone);
    EXPECT_EQ(source->qyIsDeleted(), remove);
  }
  EXPECT_EQ(SourceSchema::qyAllActiveWithMoc(*library_->moc()).size(), 1u);
}

TEST_F(WatchedFoldersTest, AFolderOutsideTheHomeFolderIsRefused) {
  // The full template puts this folder beside the temporary home and not inside it.
  QTemporaryDir outside(QStringLiteral("/tmp/quilldesk-outside-XXXXXX"));
  ASSERT_TRUE(outside.isValid());
  const std::optional<QString> refusal = sources_->addTrackedFolder(outside.path(), true, false);
  ASSERT_TRUE(refusal);
  EXPECT_TRUE(refusal->contains(outside.path()));
  EXPECT_TRUE(SourceSchema::qyAllActiveWithMoc(*library_->moc()).empty());
}

TEST_F(WatchedFoldersTest, ADroppedFolderIsOfferedOnceAndNeverAgainWhenAsked) {
  // The setting outlives a single test, so it is cleared here and again at the end; left on, it
  // would suppress the first offer.
  UserDefaults::standard().remove(kObservedFolderReminderOff);
  const QString dropped = folder(QStringLiteral("Dropped"));
  copyInto(dropped, QStringLiteral("a.pdf"), invoicePdf());
  QStringList offers;
  VXSources::WatchOfferAnswer answer{.addTracker = true};
  // Reads answer at the time of each call, so assigning to it later changes what the next offer
  // gets.
  sources_->setWatchOfferQuestion([&](const QString& path) {
    offers.append(path);
    return answer;
  });
  ASSERT_TRUE(importAndWait({dropped}));
  // The offer may come after the import has ended, so it is waited for separately.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !offers.isEmpty(); }, kWaitMs));
  ASSERT_TRUE(importAndWait({dropped}));
  QTest::qWait(200);
  EXPECT_EQ(offers, QStringList{dropped}) << "a watched folder is not offered again";
  EXPECT_EQ(SourceSchema::qyAllActiveWithMoc(*library_->moc()).size(), 1u);

  // Skipped with "Never ask again": no other folder is offered from then on.
  const QString other = folder(QStringLiteral("Other"));
  copyInto(other, QStringLiteral("b.pdf"), invoicePdf(QStringLiteral("B Ltd"), 2));
  answer = {.addTracker = false, .neverAskAgain = true};
  ASSERT_TRUE(importAndWait({other}));
  // The answer that stops further offers must have been given before the third folder is imported.
  ASSERT_TRUE(QTest::qWaitFor([&] { return offers.size() == 2; }, kWaitMs));
  const QString third = folder(QStringLiteral("Third"));
  copyInto(third, QStringLiteral("c.pdf"), invoicePdf(QStringLiteral("C Ltd"), 3));
  ASSERT_TRUE(importAndWait({third}));
  QTest::qWait(200);
  EXPECT_EQ(offers.size(), 2);
  EXPECT_TRUE(UserDefaults::standard().boolValue(kObservedFolderReminderOff));
  // Still only Dropped: neither skipping an offer nor suppressing one adds a record.
  EXPECT_EQ(SourceSchema::qyAllActiveWithMoc(*library_->moc()).size(), 1u);
  UserDefaults::standard().remove(kObservedFolderReminderOff);
}

TEST_F(WatchedFoldersTest, AnOverflowListsTheFoldersAgain) {
  const QString in = folder(QStringLiteral("In"));
  ASSERT_FALSE(sources_->addTrackedFolder(in, true, false));
  sources_->stopAll();  // what follows is never reported
  copyInto(in, QStringLiteral("missed.pdf"), invoicePdf());
  QTest::qWait(2000);
  EXPECT_TRUE(documents().empty());
  // Nothing reported the file, so only a fresh listing of the folder can find it.
  sources_->handleObserverOverflow();
  ASSERT_TRUE(waitForDocuments(1));
}

TEST_F(WatchedFoldersTest, ThePaneListsThisDevicesFoldersAndOffersDeleteOnlyWhereSafe) {
  const QString empty = folder(QStringLiteral("Empty"));
  const QString full = folder(QStringLiteral("Full"));
  copyInto(full, QStringLiteral("keep.txt"), "kept here");
  ASSERT_FALSE(sources_->addTrackedFolder(empty, true, false));
  ASSERT_FALSE(sources_->addTrackedFolder(full, true, false));
  // Inserted directly, since addTrackedFolder records folders of this device. The pane must leave
  // this one out, hence two rows and not three.
  auto foreign = std::dynamic_pointer_cast<SourceSchema>(library_->moc()->insertNewObject(SourceSchema::kEntityName));
  foreign->setValue(QStringLiteral("did"), QStringLiteral("another-device"));
  foreign->setValue(QStringLiteral("folderPath"), folder(QStringLiteral("Theirs")));
  library_->saveDocument();

  VXSettingsTrackedFolders pane(library_);
  pane.show();
  auto* table = pane.findChild<QTableWidget*>(QStringLiteral("tableView"));
  ASSERT_EQ(table->rowCount(), 2);
  for (int row = 0; row < table->rowCount(); ++row) {
    // Rows are told apart by their text, so the test does not depend on their order. Paths below
    // the home folder are shown with a tilde.
    const bool isEmpty = table->item(row, 1)->text() == QStringLiteral("~/Empty");
    EXPECT_TRUE(isEmpty || table->item(row, 1)->text() == QStringLiteral("~/Full"));
    EXPECT_EQ(qobject_cast<QCheckBox*>(table->cellWidget(row, 2))->isEnabled(), isEmpty);
  }

  // Stands in for the folder dialog, which would block the test.
  pane.setFolderChooser([&](QWidget*) { return folder(QStringLiteral("Added")); });
  pane.doAddSource();
  ASSERT_EQ(table->rowCount(), 3);
  table->selectRow(0);
  pane.doRemoveSource();
  EXPECT_EQ(table->rowCount(), 2);
  // Three folders of this device less the removed one; the record of the other device does not
  // count here.
  EXPECT_EQ(SourceSchema::qyAllActiveWithMoc(*library_->moc()).size(), 2u);
}

// Catches what the desktop would open in a browser.
class OpenedLinks : public QObject {
  Q_OBJECT

 public:
  // Qt calls the slot by its name, which is why this class needs Q_OBJECT and the moc include at
  // the end. The handler holds for the whole process, so the destructor must unregister it before
  // the object is gone.
  OpenedLinks() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open"); }
  ~OpenedLinks() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
  QList<QUrl> links;

 public Q_SLOTS:
  void open(const QUrl& url) { links.append(url); }
};

TEST_F(WatchedFoldersTest, ThePanesHelpButtonOpensTheHelpOnWatchedFolders) {
  UserDefaults::standard().setValue(kHelpHostDefaultsKey, Value(QStringLiteral("https://docs.example.test")));
  OpenedLinks opened;
  VXSettingsTrackedFolders pane(library_);
  QTest::mouseClick(pane.findChild<QPushButton*>(QStringLiteral("help")), Qt::LeftButton);
  // Removed before the first assertion that can end the test, so a failure does not leave the
  // setting behind.
  UserDefaults::standard().remove(kHelpHostDefaultsKey);
  ASSERT_EQ(opened.links.size(), 1);
  const QUrl link = opened.links.front();
  EXPECT_EQ(link.host(), QStringLiteral("docs.example.test"));
  EXPECT_EQ(link.path(), QStringLiteral("/help"));
  EXPECT_EQ(link.fragment(), QStringLiteral("observe"));
  EXPECT_TRUE(QUrlQuery(link).hasQueryItem(QStringLiteral("ref")));
  // ref must come first in the query; what follows the program name is left open.
  EXPECT_TRUE(link.query().startsWith(QStringLiteral("ref=quilldesk"))) << link.toString().toStdString();
}

}  // namespace
}  // namespace qd::test

#include "watched_folders_test.moc"
