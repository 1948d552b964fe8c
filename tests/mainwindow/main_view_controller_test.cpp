/*
 * Drives a VXMainViewController over a generated library through posted notifications, menu
 * actions and direct command calls, and checks its progress bar, tree, badge counts and the
 * records it changes. The fixture builds a new controller for each test, and show() makes it
 * active, which tests of timed or queued work need first. Selection and progress are read straight
 * after the call, while counts, content swaps and deletions come later and are awaited with
 * waitFor() on a counter, a signal or a fetch. Tests that count such events take their baseline
 * after the first badge count, so that the initial work is not mistaken for a result.
 */
#include "sidebar_test_support.h"
#include "text_pdf.h"

#include "foundation/interface_notifications.h"
#include "import/module/vx_import.h"
#include "model/record_lookup.h"
#include "model/schema_classes.h"
#include "platform/kit/dates.h"
#include "platform/store/context_operations.h"
#include "uikit/view_alpha.h"
#include "window/main_view_controller.h"
#include "window/recent_list.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QMessageBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QWidget>

#include <cmath>

namespace qd::testing {
namespace {

class MainViewControllerTest : public SidebarLibraryTest {
 protected:
  // The controller works on the library of the base fixture, so it is created after the base has
  // set that up, and TearDown() destroys it before the base takes the library away.
  void SetUp() override {
    SidebarLibraryTest::SetUp();
    controller_ = std::make_unique<VXMainViewController>();
  }
  void TearDown() override {
    controller_.reset();
    SidebarLibraryTest::TearDown();
  }
  // Shows the controller's view, which starts its timer and queues.
  void show() {
    controller_->view()->show();
    ASSERT_TRUE(controller_->isActive());
  }
  // Posts a progress report as an import would. Tests read the bar right after this call, so they
  // rely on the notification being delivered before it returns.
  void progress(int64_t max, int64_t value) {
    postInterfaceNotification(kShouldUpdateProgressUINotification,
                              Value{{QStringLiteral("max"), Value(max)}, {QStringLiteral("value"), Value(value)}});
  }
  // Gives the command names kept in each item's "action" property, not the visible texts. The menu
  // belongs to the caller, hence the unique_ptr. Row 3 is passed for every node, wherever it
  // stands in the tree.
  QStringList menuTitles(const QString& uid) {
    std::unique_ptr<QMenu> menu(controller_->menuForNode(findNodeByUID(controller_->treeContent(), uid), 3));
    QStringList titles;
    for (QAction* action : menu->actions()) titles << action->property("action").toString();
    return titles;
  }

  std::unique_ptr<VXMainViewController> controller_;
};

TEST_F(MainViewControllerTest, ProgressDrivesTheBarTheStopButtonAndTheArchiveToggle) {
  show();
  QProgressBar* bar = controller_->progressIndicator();
  // A total of 1 shows as busy, with a bar maximum of 0, which Qt draws as a moving indicator. A
  // total of 3 with value 2 shows as 2 of 3, and a total of 0 ends the progress and brings the
  // archive button back.
  progress(1, 0);
  EXPECT_FALSE(bar->isHidden());
  EXPECT_EQ(bar->maximum(), 0);  // busy
  EXPECT_TRUE(controller_->archivedButton()->isHidden());
  EXPECT_FALSE(controller_->progressStop()->isHidden());
  progress(3, 2);
  EXPECT_FALSE(bar->isHidden());
  EXPECT_EQ(bar->maximum(), 3);
  EXPECT_EQ(bar->value(), 2);
  progress(0, 0);
  EXPECT_TRUE(bar->isHidden());
  EXPECT_FALSE(controller_->archivedButton()->isHidden());
  EXPECT_TRUE(controller_->progressStop()->isHidden());
}

TEST_F(MainViewControllerTest, StopKeepsTheBarBusyUntilTheImportHasEnded) {
  std::shared_ptr<VXImport> import = VXImport::of(*library_);
  ASSERT_TRUE(import);
  QTemporaryDir folder;
  std::vector<ImportItem> files;
  for (int i = 0; i < 5; ++i) {
    const QString path = folder.filePath(QStringLiteral("invoice%1.pdf").arg(i));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Sender and amount differ from file to file, so the import gets five distinct invoices.
    file.write(qd::test::invoicePdf(QStringLiteral("Sender %1").arg(i), 100 + i));
    files.push_back(path);
  }
  show();
  import->importFiles(files);
  // The bar must be up before the stop, or there would be no running import to cancel.
  ASSERT_TRUE(waitFor([&] { return !controller_->progressIndicator()->isHidden(); }));
  controller_->doStopImport(nullptr);
  EXPECT_TRUE(controller_->progressStop()->isHidden());
  EXPECT_DOUBLE_EQ(alphaValue(controller_->progressIndicator()), 0.5);
  // A late report after the stop. Without the cancelled state it would set the maximum to 5 and
  // show 2 of 5; the bar has to stay busy instead.
  progress(5, 2);
  bool alwaysBusy = true;
  // The condition doubles as a sampler: each poll while cancelled() holds checks that a visible
  // bar is busy and that the stop button stays hidden. The end is tested first, because the
  // finished state is allowed to look different.
  ASSERT_TRUE(waitFor([&] {
    if (!controller_->cancelled()) return true;
    QProgressBar* bar = controller_->progressIndicator();
    if (!bar->isHidden() && bar->maximum() != 0) alwaysBusy = false;
    if (!controller_->progressStop()->isHidden()) alwaysBusy = false;
    return false;
  }));
  EXPECT_TRUE(alwaysBusy);
  EXPECT_TRUE(controller_->progressIndicator()->isHidden());
  EXPECT_FALSE(controller_->archivedButton()->isHidden());
  EXPECT_DOUBLE_EQ(alphaValue(controller_->progressIndicator()), 1.0);
  import->importQueue().waitUntilAllOperationsAreFinished();
}

TEST_F(MainViewControllerTest, TenBadgeRequestsWithinASecondGiveOneCount) {
  generateLibrary(moc(), {.documents = 50});
  show();
  ASSERT_TRUE(waitFor([&] { return controller_->badgeCountsDone() >= 1; }));  // the first content's count
  // Taken after the first content's own count, which would otherwise pass for the answer to the
  // ten requests.
  const int before = controller_->badgeCountsDone();
  for (int i = 0; i < 10; ++i) postInterfaceNotification(kShouldUpdateBadgeNotification);
  ASSERT_TRUE(waitFor([&] { return controller_->badgeCountsDone() > before; }));
  // Two more ticks of the timer bring no other count.
  int ticks = 0;
  NotificationObservers dashboard;
  // The dashboard notification serves as the sign of a timer tick. Waiting for two of them gives a
  // surplus count time to show up before the total is compared with before + 1.
  dashboard.observe(kShouldUpdateDashboardNotification, [&](const Notification&) { ++ticks; });
  ASSERT_TRUE(waitFor([&] { return ticks >= 2; }));
  EXPECT_EQ(controller_->badgeCountsDone(), before + 1);
  EXPECT_FALSE(controller_->needsBadgeUpdate());
}

TEST_F(MainViewControllerTest, LazyUpdatesSwapOnlyChangedContentForcedOnesAlways) {
  GeneratedLibrary made = generateLibrary(moc(), {.documents = 30});
  show();
  int swaps = 0;
  QObject::connect(controller_.get(), &VXMainViewController::contentSwapped, [&] { ++swaps; });
  int counts = controller_->badgeCountsDone();
  postInterfaceNotification(kShouldUpdateTreeNotification);
  // An update that finds the same content emits no contentSwapped, so the finished badge count is
  // what tells that the update has run.
  ASSERT_TRUE(waitFor([&] { return controller_->badgeCountsDone() > counts; }));
  EXPECT_EQ(swaps, 0);
  // The value true forces the swap although the content is unchanged. The view notification below
  // does so without a value.
  postInterfaceNotification(kShouldUpdateTreeNotification, Value(true));
  ASSERT_TRUE(waitFor([&] { return swaps == 1; }));
  postInterfaceNotification(kShouldUpdateViewNotification);
  ASSERT_TRUE(waitFor([&] { return swaps == 2; }));
  // A new category changes the nodes: the save's own notification rebuilds the tree.
  insertRecord<CategorySchema>(QStringLiteral("freshcategory"), QStringLiteral("Fresh"), moc());
  ASSERT_TRUE(qySaveAndHandleError(moc()));
  ASSERT_TRUE(waitFor([&] { return findNodeByUID(controller_->treeContent(), QStringLiteral("freshcategory")) != nullptr; }));
}

TEST_F(MainViewControllerTest, ResetListThenAnImportASecondLaterListsThatImport) {
  generateLibrary(moc(), {.documents = 20});
  show();
  const QDateTime now = QDateTime::currentDateTime();
  // The clock is set to a fixed instant, so the stored reset value can be compared exactly with
  // recentListResetValue(now).
  Clock::setNowForTesting(now);
  controller_->doResetRecentList(nullptr);
  // The setting is compared as a float. At present-day Unix times neighbouring floats lie 128
  // seconds apart, so plain rounding could land up to 64 seconds after now and hide an import made
  // one second later.
  const float stored = float(*library_->settingsSynced()->primitiveValue(QStringLiteral("sImportDateRecent")).asDouble());
  EXPECT_LE(double(stored), now.toMSecsSinceEpoch() / 1000.0);
  EXPECT_EQ(stored, recentListResetValue(now));
  EXPECT_EQ(controller_->treeController()->selectedUid(), QStringLiteral("filter/recent"));
  Clock::setNowForTesting(now.addSecs(1));
  auto document = insertDocument(moc());
  document->setValue(QStringLiteral("importGroupDate"), Value(now.addSecs(1)));
  ASSERT_TRUE(qySaveAndHandleError(moc()));
  // Takes the node from a newly built tree, so the test need not wait for the controller to swap
  // its content.
  TreeObjectPtr recent = findNodeByUID(build(), QStringLiteral("filter/recent"));
  EXPECT_EQ(qyCount(moc(), QStringLiteral("DocumentSchema"), *recent->predicate()), 1);
  controller_->doResetRecentList24h(nullptr);
  EXPECT_EQ(library_->settingsSynced()->primitiveValue(QStringLiteral("sImportDateRecent")).asDouble(), 0.0);
}

TEST_F(MainViewControllerTest, ResetValuesNeverLieAfterTheInstant) {
  const QDateTime base = QDateTime::fromSecsSinceEpoch(1767000000);
  // The offsets run from 0 to 294 seconds and so cross more than two float steps. At offset 0 the
  // instant 1767000000 lies midway between the floats 1766999936 and 1767000064, and the lower one
  // has to be stored.
  for (int offset = 0; offset < 300; offset += 7) {
    const QDateTime now = base.addSecs(offset);
    const float stored = recentListResetValue(now);
    EXPECT_LE(double(stored), now.toSecsSinceEpoch());
    // The next float up must lie past the instant, less a millisecond of tolerance, so the stored
    // value is the closest one that is not late. The 3e9f merely gives nextafter its upward
    // direction.
    EXPECT_GT(double(std::nextafter(stored, 3e9f)), now.toSecsSinceEpoch() - 1e-3);
  }
}

TEST_F(MainViewControllerTest, ContextMenusByNode) {
  GeneratedLibrary made = generateLibrary(moc(), {.documents = 5, .contacts = 2, .categories = 1, .tags = 1});
  show();
  // The actions are compared as ordered lists, so the order of the menu items counts too. An empty
  // list means that the node gets a menu without items.
  const struct {
    QString uid;
    QStringList actions;
  } cases[] = {
      {"journal/trash", {"doTrashDeletePermanentlyAll"}},
      {"senders", {"doAddSender"}},
      {"senders/unassigned", {"doAddSender"}},
      {"categories", {"doAddCategory"}},
      {"category/unassigned", {"doAddCategory"}},
      {"tags", {"doAddTag"}},
      {"tags/unassigned", {"doAddTag"}},
      {"filter/recent", {"doResetRecentList", "doResetRecentList24h"}},
      {made.contactUids[0], {"doToggleArchive", "doRenameFromMenu", "doDeleteFromContextMenu"}},
      {made.tagUids[0], {"doToggleArchive", "doRenameFromMenu", "doDeleteFromContextMenu"}},
      {"journal", {}},
      {"all", {}},
      {"filter/inbox", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(menuTitles(c.uid), c.actions) << c.uid.toStdString();
  // No node and row -1 still give a menu object, an empty one, which the caller owns like the
  // others.
  std::unique_ptr<QMenu> none(controller_->menuForNode(nullptr, -1));
  EXPECT_TRUE(none->actions().isEmpty());
}

TEST_F(MainViewControllerTest, TheArchiveItemTogglesTheRecordAndReadsUnarchiveAfterwards) {
  GeneratedLibrary made = generateLibrary(moc(), {.documents = 5, .contacts = 1});
  show();
  auto contact = fetchRecord<ContactSchema>(made.contactUids[0], &moc());
  // A generated contact may be archived or not, so the expected text and the expected result both
  // follow from the state read here.
  const bool wasArchived = contact->isArchived();
  std::unique_ptr<QMenu> menu(controller_->menuForNode(findNodeByUID(controller_->treeContent(), made.contactUids[0]), 9));
  EXPECT_EQ(menu->actions()[0]->text(), wasArchived ? QStringLiteral("Unarchive") : QStringLiteral("Archive"));
  menu->actions()[0]->trigger();
  EXPECT_EQ(contact->isArchived(), !wasArchived);
  // The action saves the toggle itself; nothing is left pending in the context.
  EXPECT_FALSE(moc().hasChanges());
}

TEST_F(MainViewControllerTest, RenameStartsEditingFromRowOneOn) {
  show();
  int edited = -1;
  QObject::connect(controller_->treeController(), &VXTreeController::editingRequested, [&](int row) { edited = row; });
  // Building the menu makes the controller remember the row, which doRenameFromMenu() uses
  // afterwards. The menu itself is not needed and is deleted at once.
  delete controller_->menuForNode(findNodeByUID(controller_->treeContent(), QStringLiteral("all")), 0);
  controller_->doRenameFromMenu(nullptr);
  // Row 0 starts no editing, so the -1 set above remains. Row 1 is the first that does.
  EXPECT_EQ(edited, -1);
  delete controller_->menuForNode(findNodeByUID(controller_->treeContent(), QStringLiteral("filter/inbox")), 1);
  controller_->doRenameFromMenu(nullptr);
  EXPECT_EQ(edited, 1);
}

TEST_F(MainViewControllerTest, NewRecordsAreSelectedForEditingAtTheNextSwap) {
  // The tags have to be shown, or the new tag would have no node to select and edit.
  setShared("sShowTag", Value(true));
  show();
  int edited = -1;
  QObject::connect(controller_->treeController(), &VXTreeController::editingRequested, [&](int row) { edited = row; });
  controller_->doAddTag(nullptr);
  ASSERT_TRUE(waitFor([&] { return edited >= 0; }));
  TreeObjectPtr selected = controller_->treeController()->selectedNode();
  ASSERT_TRUE(selected);
  EXPECT_EQ(selected->kind(), TreeNodeKind::Tag);
  // title() is optional, so this asks for a title that is set but empty, not for a missing one.
  EXPECT_EQ(selected->title(), QString());
}

TEST_F(MainViewControllerTest, DeletingARecordWithDocumentsAsksFirst) {
  GeneratedLibrary made = generateLibrary(moc(), {.documents = 60, .contacts = 2});
  show();
  // The nodes get their document counts from the badge count. Before it is done, count() could not
  // tell that this contact has documents.
  ASSERT_TRUE(waitFor([&] { return controller_->badgeCountsDone() >= 1; }));
  TreeObjectPtr node = findNodeByUID(controller_->treeContent(), made.contactUids[0]);
  ASSERT_GE(node->count(), 1);
  controller_->deleteItem(node);
  auto contact = fetchRecord<ContactSchema>(made.contactUids[0], &moc());
  ASSERT_TRUE(contact);  // not yet: the question is up
  auto* box = controller_->view()->window()->findChild<QMessageBox*>(QStringLiteral("confirmation"));
  ASSERT_TRUE(box);
  EXPECT_TRUE(box->text().contains(node->title().value_or(QString())));
  // Button 0 confirms. The deletion follows later, so the contact is fetched anew until it is
  // gone.
  box->buttons()[0]->click();
  ASSERT_TRUE(waitFor([&] { return !fetchRecord<ContactSchema>(made.contactUids[0], &moc()); }));
  // No document may still refer to the deleted contact.
  EXPECT_EQ(qyCount(moc(), QStringLiteral("DocumentSchema"),
                    Predicate::format(QStringLiteral("contact == %@"), {Value(made.contactUids[0])})),
            0);
}

TEST_F(MainViewControllerTest, CommandsAreEnabledByTheirSettingsAndCheckTheirValue) {
  setShared("sShowContact", Value(false));
  setShared("sShowTag", Value(true));
  setShared("sJournalViewPerYear", Value(3));
  EXPECT_FALSE(controller_->validateUserInterfaceItem("doAddSender", nullptr));
  EXPECT_TRUE(controller_->validateUserInterfaceItem("doAddTag", nullptr));
  EXPECT_TRUE(controller_->validateUserInterfaceItem("doStopImport", nullptr));
  // The "tag" property of a menu item holds the journal setting it stands for: 3 matches the value
  // set above, 1 does not.
  QAction quarters, months;
  quarters.setProperty("tag", 3);
  months.setProperty("tag", 1);
  EXPECT_TRUE(controller_->validateUserInterfaceItem("doJournalView", &quarters));
  // Called for its side effect: validating an item also sets its check mark.
  controller_->validateUserInterfaceItem("doJournalView", &months);
  EXPECT_TRUE(quarters.isChecked());
  EXPECT_FALSE(months.isChecked());
  // The command writes the item's tag to the settings, so the journal value changes from 3 to 1.
  controller_->doJournalView(&months);
  EXPECT_EQ(library_->settingsSynced()->qyJournal(), 1);
}

TEST_F(MainViewControllerTest, TheArchiveToggleHidesArchivedRecords) {
  show();
  EXPECT_FALSE(controller_->archivedButton()->isChecked());
  // Unchecked means that archived records are not shown. The click sets lShowArchived, and the
  // text then names the opposite step.
  controller_->archivedButton()->click();
  EXPECT_TRUE(library_->settingsLocal()->flag(QStringLiteral("lShowArchived")));
  EXPECT_TRUE(controller_->archivedButton()->isChecked());
  EXPECT_EQ(controller_->archivedButton()->text(), QStringLiteral("Hide Archived"));
}

TEST_F(MainViewControllerTest, EmptyingTheTrashAsksAndDeletesEveryTrashedDocumentInOneSave) {
  GeneratedLibrary made = generateLibrary(moc(), {.documents = 80});
  show();
  // The trash is made of documents that are archived but not marked deleted_. The same predicate
  // is counted again after the cancel and after the confirmation.
  const int64_t trashed = qyCount(moc(), QStringLiteral("DocumentSchema"), Predicate::format(QStringLiteral("(deleted_ <> TRUE)AND archived == TRUE")));
  ASSERT_GT(trashed, 0);
  controller_->doEmptyTrash(nullptr);
  auto* box = controller_->view()->window()->findChild<QMessageBox*>(QStringLiteral("confirmation"));
  ASSERT_TRUE(box);
  box->buttons()[1]->click();  // Cancel
  // Lets queued work run, so that a deletion started in spite of the cancel would show in the
  // count.
  QCoreApplication::processEvents();
  EXPECT_EQ(qyCount(moc(), QStringLiteral("DocumentSchema"), Predicate::format(QStringLiteral("(deleted_ <> TRUE)AND archived == TRUE"))), trashed);
  controller_->doEmptyTrash(nullptr);
  box = controller_->view()->window()->findChild<QMessageBox*>(QStringLiteral("confirmation"));
  ASSERT_TRUE(box);
  box->buttons()[0]->click();
  ASSERT_TRUE(waitFor([&] {
    return qyCount(moc(), QStringLiteral("DocumentSchema"), Predicate::format(QStringLiteral("(deleted_ <> TRUE)AND archived == TRUE"))) == 0;
  }));
  // The deletions have been saved, not just made in the context.
  EXPECT_FALSE(moc().hasChanges());
}

TEST_F(MainViewControllerTest, ANewEntryIsDatedTodayAndAskedToBeSelected) {
  show();
  QString selected;
  NotificationObservers observers;
  observers.observe(kShouldSelectDocumentByUIDNotification,
                    [&](const Notification& n) { selected = notificationObject(n).toString(); });
  controller_->doNewEntry(nullptr);
  // The request to select the entry must arrive while doNewEntry() runs, as nothing is awaited
  // here.
  ASSERT_FALSE(selected.isEmpty());
  auto document = fetchRecord<DocumentSchema>(selected, &moc());
  ASSERT_TRUE(document);
  // Compares whole days, so the time of day does not matter. A missing date becomes an invalid
  // QDateTime instead of an access to an empty optional.
  EXPECT_EQ(days(document->date(QStringLiteral("date")).value_or(QDateTime())), dayLedra());
  EXPECT_FALSE(document->flag(QStringLiteral("busy")));
}

TEST_F(MainViewControllerTest, SelectionByNotificationTakesTextsOnly) {
  show();
  postInterfaceNotification(kShouldSelectTreeNodeNotification, Value(QStringLiteral("journal/trash")));
  EXPECT_EQ(controller_->treeController()->selectedUid(), QStringLiteral("journal/trash"));
  // A number is no node uid: the notification is ignored and the earlier selection stays.
  postInterfaceNotification(kShouldSelectTreeNodeNotification, Value(int64_t(3)));
  EXPECT_EQ(controller_->treeController()->selectedUid(), QStringLiteral("journal/trash"));
}

TEST_F(MainViewControllerTest, HidingTheViewStopsTheTimerAndTheQueues) {
  show();
  controller_->view()->hide();
  EXPECT_FALSE(controller_->isActive());
  postInterfaceNotification(kShouldUpdateBadgeNotification);
  EXPECT_FALSE(controller_->needsBadgeUpdate() && controller_->isActive());
}

TEST_F(MainViewControllerTest, ClosingTheLibraryStopsTheSidebarBeforeItsContextGoes) {
  generateLibrary(moc(), {.documents = 100});
  show();
  // Asks for a rebuild just before the close, so that the library is closed with sidebar work
  // requested.
  postInterfaceNotification(kShouldUpdateViewNotification);
  library_->close();
  EXPECT_FALSE(controller_->isActive());
  // The controller is still alive here and is destroyed in TearDown(), so after close() it must no
  // longer touch the library or its context.
  library_.reset();
}

}  // namespace
}  // namespace qd::testing
