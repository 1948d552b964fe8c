/*
 * Drives the sidebar tree through a real main window over a generated library and checks what
 * reaches the outline view, the user defaults and the records. A test usually generates records
 * first, then calls open(), which builds the controller, then acts through clicks, key presses or
 * popovers. Tree changes arrive as content swaps that complete on the event loop, so tests wait
 * for a condition instead of checking straight after the action. User defaults are shared by the
 * whole process, which is why the fixture clears the sidebar's keys before each test.
 */
#include "sidebar_test_support.h"

#include "foundation/interface_notifications.h"
#include "foundation/pasteboard_items.h"
#include "model/document_schema.h"
#include "model/record_lookup.h"
#include "model/schema_classes.h"
#include "platform/kit/dates.h"
#include "platform/kit/user_defaults.h"
#include "platform/store/context_operations.h"
#include "window/main_view_controller.h"
#include "window/sidebar/outline_view.h"
#include "window/sidebar/placeholder_view_controller.h"
#include "window/sidebar/sidebar_model.h"
#include "window/sidebar/tree_cell_delegate.h"
#include "window/sidebar/vx_state.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QDir>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

namespace qd::testing {
namespace {

// A detail controller standing in for the document list's classes, which register the real ones.
class ListStandIn : public VXViewController {};
class TableStandIn : public VXViewController {};

// Adds the window to the library fixture. The controller is not built in SetUp but in open(), so
// that a test can first prepare records, settings and stored defaults for the controller to find
// at its start.
class SidebarOutlineTest : public SidebarLibraryTest {
 protected:
  void SetUp() override {
    SidebarLibraryTest::SetUp();
    // A selection, expansion or view mode stored by an earlier test would otherwise be restored
    // here, and the first-launch test depends on nothing being stored.
    for (const QString& key : {kOutlineSelectionDefaultsKey, kOutlineExpansionDefaultsKey, kViewModeDefaultsKey})
      UserDefaults::standard().remove(key);
    // Registered before a controller exists, since the tree controller gets its detail controllers
    // from these factories.
    VXTreeController::registerDocumentListClasses([] { return new ListStandIn; }, [] { return new TableStandIn; });
  }
  void TearDown() override {
    // The window goes before the base class closes the library, so no view is left working on a
    // closed one.
    controller_.reset();
    SidebarLibraryTest::TearDown();
  }
  // Can be called again after controller_.reset() to imitate a relaunch, because the defaults
  // survive between the two. The ASSERT macros return from this helper alone; the calling test
  // goes on after a failure.
  void open() {
    controller_ = std::make_unique<VXMainViewController>();
    controller_->view()->resize(900, 360);
    controller_->view()->show();
    ASSERT_TRUE(controller_->isActive());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller_->view()));
  }
  VXTreeController* tree() { return controller_->treeController(); }
  VXOutlineView* outline() { return tree()->treeView(); }
  SidebarModel* model() { return tree()->model(); }
  QModelIndex indexOf(const QString& uid) { return model()->indexForUID(uid); }
  // Scrolls first because visualRect() gives viewport coordinates: a row outside the visible part
  // would put the click outside the viewport. The row's ancestors must be expanded, or it has no
  // rectangle to click.
  void click(const QString& uid, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QModelIndex index = indexOf(uid);
    outline()->scrollTo(index);
    QTest::mouseClick(outline()->viewport(), Qt::LeftButton, modifiers, outline()->visualRect(index).center());
  }
  void hover(const QString& uid) {
    const QModelIndex index = indexOf(uid);
    outline()->scrollTo(index);
    QTest::mouseMove(outline()->viewport(), outline()->visualRect(index).center());
  }
  // Forces a swap and waits until it has reached the outline.
  void forceSwap() {
    int swaps = 0;
    QObject::connect(controller_.get(), &VXMainViewController::contentSwapped, [&] { ++swaps; });
    controller_->updateContentForce(true);
    ASSERT_TRUE(waitFor([&] { return swaps >= 1; }));
  }
  // Picks the first generated contact whose record is not archived and returns an empty string if
  // there is none. Documents play no part in the choice. Each uid must have a record, as the
  // result of the lookup is used unchecked.
  QString contactOfFirstDocuments(const GeneratedLibrary& made) {
    for (const QString& uid : made.contactUids)
      if (!fetchRecord<ContactSchema>(uid, &moc())->isArchived()) return uid;
    return {};
  }

  // Opens a record row's popover by clicking its action button.
  VXPopover* openPopover(const QString& uid) {
    // The delegate offers the action button on the hovered row only, so the pointer has to be
    // there before the click. The hover also scrolls the row into view, which makes the rectangle
    // taken below valid.
    hover(uid);
    const QModelIndex index = indexOf(uid);
    auto* delegate = qobject_cast<VXTreeCellDelegate*>(outline()->itemDelegate());
    QTest::mouseClick(outline()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      delegate->actionButtonRect(outline()->visualRect(index)).center());
    return tree()->shownPopover();
  }
  template <class Widget>
  Widget* inPopover(VXPopover* popover, const char* name) {
    // Gives null when no child of that type has the object name, and callers use the result
    // directly, so renaming a popover field shows up as a crash in these tests.
    return popover->findChild<Widget*>(QLatin1String(name));
  }
  // Answers the next application-modal question with the button of that title.
  void answerNextQuestion(const QString& button) {
    // Has to be armed before the click that asks. The modal box blocks that click in an event loop
    // of its own, and this timer keeps firing there until it finds the box.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, button] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      // The question is not up yet; the timer tries again 10 ms later.
      if (!box) return;
      // Kept in a static member because the lambda holds no fixture pointer, and the test can only
      // read the text after the box has closed.
      question_ = box->text();
      // The title has to match the button's text exactly. The timer is dropped after the first box
      // it meets, whether or not a button matched.
      for (QAbstractButton* candidate : box->buttons())
        if (candidate->text() == button) candidate->click();
      // Deferred because the timer's own signal is still being delivered at this point.
      poll->deleteLater();
    });
    poll->start(10);
  }

  std::unique_ptr<VXMainViewController> controller_;
  static inline QString question_;
};

TEST_F(SidebarOutlineTest, FirstLaunchSelectsAllAndExpandsTheFourGroups) {
  generateLibrary(moc(), {.documents = 40});
  open();
  EXPECT_EQ(tree()->selectedUid(), tree_uid::kAll);
  EXPECT_EQ(outline()->currentIndex(), indexOf(tree_uid::kAll));
  for (const QString& group : {tree_uid::kJournal, tree_uid::kSenders, tree_uid::kCategories, tree_uid::kTags})
    EXPECT_TRUE(outline()->isExpanded(indexOf(group))) << group.toStdString();
  // The swap's own selection is no user choice.
  EXPECT_FALSE(UserDefaults::standard().contains(kOutlineSelectionDefaultsKey));
}

// Keeps a stored uid that matches no node from being overwritten at launch; only a click by the
// user replaces it.
TEST_F(SidebarOutlineTest, AStaleStoredSelectionSelectsNothingAndStaysUntilTheUserSelects) {
  generateLibrary(moc(), {.documents = 40});
  // Stored ahead of open(), as the controller must find it when it starts.
  UserDefaults::standard().setValue(kOutlineSelectionDefaultsKey, Value(QStringLiteral("deleted-contact")));
  open();
  EXPECT_EQ(tree()->selectedUid(), std::nullopt);
  EXPECT_TRUE(outline()->selectionModel()->selectedRows().isEmpty());
  EXPECT_EQ(UserDefaults::standard().stringValue(kOutlineSelectionDefaultsKey), QStringLiteral("deleted-contact"));
  click(tree_uid::kInbox);
  EXPECT_EQ(tree()->selectedUid(), tree_uid::kInbox);
  EXPECT_EQ(UserDefaults::standard().stringValue(kOutlineSelectionDefaultsKey), tree_uid::kInbox);
}

TEST_F(SidebarOutlineTest, CollapsingContactsSurvivesANewController) {
  generateLibrary(moc(), {.documents = 40});
  open();
  // The defaults list the expanded groups, so collapsing must take this uid out at once and leave
  // the others. The counts check for exactly one entry, which would also catch a duplicate.
  outline()->collapse(indexOf(tree_uid::kSenders));
  const ValueArray stored = UserDefaults::standard().arrayValue(kOutlineExpansionDefaultsKey);
  EXPECT_EQ(std::count(stored.begin(), stored.end(), Value(tree_uid::kSenders)), 0);
  EXPECT_EQ(std::count(stored.begin(), stored.end(), Value(tree_uid::kTags)), 1);
  // Nothing is carried over in memory: the second controller can know of the collapsed group only
  // from the defaults.
  controller_.reset();
  open();
  EXPECT_FALSE(outline()->isExpanded(indexOf(tree_uid::kSenders)));
  EXPECT_TRUE(outline()->isExpanded(indexOf(tree_uid::kCategories)));
}

TEST_F(SidebarOutlineTest, AForcedSwapKeepsSelectionExpansionScrollAndTheOpenEditor) {
  setShared("sShowTag", Value(true));
  GeneratedLibrary made = generateLibrary(moc(), {.documents = 120, .contacts = 30, .categories = 10, .tags = 10});
  open();
  // In Fatal mode the tester aborts the run as soon as the model's signals and its structure
  // disagree, so a wrong insert or move during the swap is caught where it happens.
  QAbstractItemModelTester tester(model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  // A model reset makes a view drop its selection, expansion and open editors. The swap has to
  // work with row changes alone, which the count of zero at the end confirms.
  QSignalSpy resets(model(), &QAbstractItemModel::modelReset);
  const QString contact = contactOfFirstDocuments(made);
  click(contact);
  ASSERT_EQ(tree()->selectedUid(), contact);
  outline()->collapse(indexOf(tree_uid::kCategories));
  outline()->edit(indexOf(contact));
  auto* editor = outline()->viewport()->findChild<QLineEdit*>(QStringLiteral("titleEditor"));
  ASSERT_TRUE(editor);
  editor->setText(QStringLiteral("Typed but not committed"));
  // QLineEdit::setText() clears the modified flag, so it is set by hand to make the text count as
  // typed.
  editor->setModified(true);
  QScrollBar* scroll = outline()->verticalScrollBar();
  // Makes sure that the tree really overflows. Halving a maximum of 41 gives 20, far enough from
  // both ends that a jump to the top or bottom would be noticed.
  ASSERT_GT(scroll->maximum(), 40);
  scroll->setValue(scroll->maximum() / 2);
  const int scrolled = scroll->value();

  // A rename of another record and a document in a new journal year change the tree.
  auto other = fetchRecord<ContactSchema>(made.contactUids.last(), &moc());
  other->setValue(QStringLiteral("title"), Value(QStringLiteral("Renamed Contact")));
  auto document = insertDocument(moc());
  document->setValue(QStringLiteral("date"), Value(dateWithYear(2031, 3, 4)));
  ASSERT_TRUE(qySaveAndHandleError(moc()));
  // Both edits above are saved before this, so a single swap has to bring a changed title and an
  // inserted row together.
  forceSwap();

  ASSERT_TRUE(indexOf(QStringLiteral("journal/2031")).isValid());
  EXPECT_EQ(indexOf(QStringLiteral("journal/2031")).row(), 0);  // the newest year comes first
  EXPECT_EQ(tree()->selectedUid(), contact);
  EXPECT_EQ(outline()->currentIndex(), indexOf(contact));
  EXPECT_FALSE(outline()->isExpanded(indexOf(tree_uid::kCategories)));
  EXPECT_TRUE(outline()->isExpanded(indexOf(tree_uid::kSenders)));
  // One unit of tolerance for the scroll position being restored in whole steps.
  EXPECT_NEAR(scroll->value(), scrolled, 1);
  EXPECT_TRUE(outline()->isEditing());
  // Compares pointers, since an editor that was closed and opened again with the same text would
  // lose the cursor and still pass a check of the text.
  EXPECT_EQ(outline()->viewport()->findChild<QLineEdit*>(QStringLiteral("titleEditor")), editor);
  EXPECT_EQ(editor->text(), QStringLiteral("Typed but not committed"));
  EXPECT_EQ(model()->data(indexOf(made.contactUids.last())).toString(), QStringLiteral("Renamed Contact"));
  EXPECT_EQ(resets.count(), 0);
}

TEST_F(SidebarOutlineTest, ANewContactIsSelectedAndOpenedForEditingAfterItsSwap) {
  generateLibrary(moc(), {.documents = 20});
  open();
  controller_->doAddSender(nullptr);
  // Editing starts after the swap that brings the new row, so its start also tells that the
  // contact is in the tree.
  ASSERT_TRUE(waitFor([&] { return outline()->isEditing(); }));
  TreeObjectPtr selected = tree()->selectedNode();
  ASSERT_TRUE(selected);
  EXPECT_EQ(selected->kind(), TreeNodeKind::Contact);
  EXPECT_EQ(outline()->currentIndex(), indexOf(*selected->uid()));
  // The request is used up. If it stayed, a later swap would pull the selection back to this
  // contact.
  EXPECT_EQ(tree()->nextUIDToBeSelected(), std::nullopt);
}

TEST_F(SidebarOutlineTest, ANewContactInACollapsedGroupIsSelectedButNotEdited) {
  generateLibrary(moc(), {.documents = 20});
  open();
  outline()->collapse(indexOf(tree_uid::kSenders));
  controller_->doAddSender(nullptr);
  // Waits for the selection rather than for editing, which must not begin here: the new row lies
  // in a collapsed group and has no visible place for an editor.
  ASSERT_TRUE(waitFor([&] { return tree()->selectedNode() && tree()->selectedNode()->kind() == TreeNodeKind::Contact; }));
  QCoreApplication::processEvents();  // the queued edit
  EXPECT_FALSE(outline()->isEditing());
  // The wish to edit is dropped along with the skipped edit, so expanding the group and swapping
  // later does not open an editor by surprise.
  EXPECT_FALSE(tree()->nextActivateEditing());
}

TEST_F(SidebarOutlineTest, InlineRenameSavesTheTitleAndEscapeKeepsIt) {
  GeneratedLibrary made = generateLibrary(moc(), {.documents = 20});
  open();
  const QString uid = made.categoryUids.first();
  auto category = fetchRecord<CategorySchema>(uid, &moc());
  const QString before = category->title();
  outline()->edit(indexOf(uid));
  auto* editor = outline()->viewport()->findChild<QLineEdit*>(QStringLiteral("titleEditor"));
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->text(), before);
  editor->selectAll();
  QTest::keyClicks(editor, QStringLiteral("Abandoned"));
  QTest::keyClick(editor, Qt::Key_Escape);
  EXPECT_EQ(category->title(), before);
  EXPECT_FALSE(outline()->isEditing());
  // A deleteLater() is carried out only once control returns to an event loop, which a test body
  // does not do by itself. Without this push the findChild() below could return the old editor, as
  // both have the same object name.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the closed editor goes

  outline()->edit(indexOf(uid));
  editor = outline()->viewport()->findChild<QLineEdit*>(QStringLiteral("titleEditor"));
  ASSERT_TRUE(editor);
  editor->selectAll();
  QTest::keyClicks(editor, QStringLiteral("Travel"));
  QTest::keyClick(editor, Qt::Key_Return);  // commits on the next turn of the event loop
  ASSERT_TRUE(waitFor([&] { return !outline()->isEditing(); }));
  EXPECT_EQ(category->title(), QStringLiteral("Travel"));
  // The rename has to save by itself; a title that was set but not saved would show up as a
  // pending change.
  EXPECT_FALSE(moc().hasChanges());
  EXPECT_EQ(model()->data(indexOf(uid)).toString(), QStringLiteral("Travel"));
}

TEST_F(SidebarOutlineTest, GroupRowsRefuseSelectionAndModifierClicksSelectLikeAPlainClick) {
  generateLibrary(moc(), {.documents = 20});
  open();
  click(tree_uid::kInbox);
  // A click on a group row is refused without clearing the selection, so the inbox stays selected.
  click(tree_uid::kSenders);
  EXPECT_EQ(tree()->selectedUid(), tree_uid::kInbox);
  // In an extended selection a Control-click on the selected row would deselect it, and the
  // Shift-click further down would select a range. Here both must leave exactly one row, the
  // clicked one.
  click(tree_uid::kInbox, Qt::ControlModifier);
  EXPECT_EQ(outline()->selectionModel()->selectedRows().size(), 1);
  EXPECT_EQ(tree()->selectedUid(), tree_uid::kInbox);
  click(tree_uid::kStarred, Qt::ShiftModifier);
  EXPECT_EQ(outline()->selectionModel()->selectedRows().size(), 1);
  EXPECT_EQ(tree()->selectedUid(), tree_uid::kStarred);
}

TEST_F(SidebarOutlineTest, HoverShowsTheActionButtonInPlaceOfTheBadge) {
  GeneratedLibrary made = generateLibrary(moc(), {.documents = 80, .contacts = 4});
  setShowUnconfirmed(true);
  open();
  // Badge counts are computed after the window opens, so BadgeRole gives no valid value for the
  // contacts until the first round is done.
  ASSERT_TRUE(waitFor([&] { return controller_->badgeCountsDone() >= 1; }));
  QString badged;
  // Ends with the last contact that has a badge; which ones do depends on the generated documents,
  // hence the check that one was found.
  for (const QString& uid : made.contactUids)
    if (model()->data(indexOf(uid), SidebarModel::BadgeRole).isValid()) badged = uid;
  ASSERT_FALSE(badged.isEmpty());
  auto* delegate = qobject_cast<VXTreeCellDelegate*>(outline()->itemDelegate());
  ASSERT_TRUE(delegate);
  VXTreeCellDelegate::Look look = delegate->lookOf(indexOf(badged));
  EXPECT_TRUE(look.badge);
  EXPECT_FALSE(look.actionButton);
  EXPECT_EQ(look.rightMargin, VXTreeCellDelegate::kWideMargin);
  // Badge and button share the space at the right end of the row, so the hover must swap one for
  // the other and never show both.
  hover(badged);
  look = delegate->lookOf(indexOf(badged));
  EXPECT_FALSE(look.badge);
  EXPECT_TRUE(look.actionButton);
  // The inbox has no popover: no button, and without a badge the narrow margin.
  hover(tree_uid::kStarred);
  look = delegate->lookOf(indexOf(tree_uid::kStarred));
  EXPECT_FALSE(look.actionButton);
  EXPECT_TRUE(delegate->lookOf(indexOf(badged)).badge);
  // The badge is painted only: a click on it selects its row.
  const QRect row = outline()->visualRect(indexOf(badged));
  // The pointer was last over the starred row, so this row shows its badge again. The click lands
  // 20 pixels in from the right edge, where the hovered row would have its button.
  QTest::mouseClick(outline()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(row.right() - 20, row.center().y()));
  EXPECT_EQ(tree()->selectedUid(), badged);
}

TEST_F(SidebarOutlineTest, EveryRightClickAsksForTheMenuOfTheRowUnderThePointer) {
  GeneratedLibrary made = generateLibrary(moc(), {.documents = 20, .contacts = 3});
  open();
  for (const QString& uid : {made.contactUids[2], tree_uid::kStarred}) {
    const QModelIndex index = indexOf(uid);
    outline()->scrollTo(index);
    const QPoint point = outline()->visualRect(index).center();
    // Set up before the event is sent because showing the menu can block inside sendEvent();
    // closing the popup from the timer lets the loop go on to the next row.
    QTimer::singleShot(50, [] {
      if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, outline()->viewport()->mapToGlobal(point));
    QApplication::sendEvent(outline()->viewport(), &event);
    ASSERT_TRUE(controller_->selectedNodeFromContextMenu());
    EXPECT_EQ(controller_->selectedNodeFromContextMenu()->uid(), uid);
  }
}

TEST_F(SidebarOutlineTest, OnlyTheOwnItemTypeDropsAndItGoesToTheContactUnderThePointer) {
  GeneratedLibrary made = generateLibrary(moc(), {.documents = 20, .contacts = 3});
  open();
  const QModelIndex contact = indexOf(made.contactUids[1]);
  QMimeData files;
  files.setUrls({QUrl::fromLocalFile(QDir::tempPath() + QStringLiteral("/scan.pdf"))});
  // Row -1 with a valid parent is Qt's way of saying that the drop is on the parent item itself
  // and not between its children.
  EXPECT_FALSE(model()->canDropMimeData(&files, Qt::CopyAction, -1, 0, contact));
  // Views consult the announced types when a drag enters, so leaving file URLs out refuses such
  // drags early.
  EXPECT_FALSE(model()->mimeTypes().contains(QStringLiteral("text/uri-list")));

  auto document = insertDocument(moc());
  ASSERT_TRUE(qySaveAndHandleError(moc()));
  std::unique_ptr<QMimeData> own = documentPayload({document->uid()}, library_->uid());
  EXPECT_TRUE(model()->canDropMimeData(own.get(), Qt::MoveAction, -1, 0, contact));
  EXPECT_TRUE(model()->dropMimeData(own.get(), Qt::MoveAction, -1, 0, contact));
  EXPECT_EQ(document->text(QStringLiteral("contact")), made.contactUids[1]);
}

TEST_F(SidebarOutlineTest, PlaceholderGivesWayToTheListOnTheFirstImport) {
  open();
  // No documents were generated, so the detail area starts with the placeholder.
  EXPECT_EQ(tree()->destinationViewController(), tree()->placeholderViewController());
  insertDocument(moc());
  ASSERT_TRUE(qySaveAndHandleError(moc()));
  // Asks the library to look at its document count again, after the save so that the new document
  // is included.
  library_->handleDocumentsCount();
  ASSERT_TRUE(waitFor([&] { return dynamic_cast<ListStandIn*>(tree()->destinationViewController()) != nullptr; }));
}

TEST_F(SidebarOutlineTest, ViewModeReplacesTheListControllerAndTheSameModeKeepsIt) {
  generateLibrary(moc(), {.documents = 20});
  // Brings the count up to date before the window opens, so that the detail area starts with the
  // list and not with the placeholder.
  library_->handleDocumentsCount();
  open();
  click(tree_uid::kInbox);
  VXViewController* list = tree()->destinationViewController();
  ASSERT_TRUE(dynamic_cast<ListStandIn*>(list));
  click(tree_uid::kStarred);
  // Within one view mode the controller is kept and only its represented object changes; the
  // pointer comparison would fail if a new list had been made.
  EXPECT_EQ(tree()->destinationViewController(), list);
  EXPECT_EQ(list->representedObject().value<TreeObjectPtr>()->uid(), tree_uid::kStarred);
  UserDefaults::standard().setValue(kViewModeDefaultsKey, Value(1));
  click(tree_uid::kInbox);
  EXPECT_TRUE(dynamic_cast<TableStandIn*>(tree()->destinationViewController()));
  // Another form shown in the detail area (the library settings) leaves with the next refresh.
  VXViewController settings;
  // The form lives on the stack of this test, so it must have left the detail area before the body
  // ends. The click below sees to that by bringing the table controller back.
  controller_->destinationView()->setViewController(&settings);
  click(tree_uid::kStarred);
  EXPECT_TRUE(dynamic_cast<TableStandIn*>(controller_->destinationView()->viewController()));
}

TEST_F(SidebarOutlineTest, TheHelpLinkOpensTheImportPageOnTheConfiguredHost) {
  UserDefaults::standard().setValue(kHelpHostDefaultsKey, Value(QStringLiteral("https://docs.example.test")));
  const QUrl page = VXPlaceholderViewController::importHelpPage();
  EXPECT_EQ(page.host(), QStringLiteral("docs.example.test"));
  EXPECT_EQ(page.path(), QStringLiteral("/help"));
  EXPECT_TRUE(QUrlQuery(page).hasQueryItem(QStringLiteral("ref")));
  EXPECT_EQ(page.fragment(), QStringLiteral("import"));
  // SetUp does not clear this key, so it is removed here to keep the host from leaking into other
  // tests.
  UserDefaults::standard().remove(kHelpHostDefaultsKey);
}

TEST_F(SidebarOutlineTest, PopoverAndMenuArchiveGiveTheSameRecordOnlyTheMenuSaves) {
  GeneratedLibrary made = generateLibrary(moc(), {.documents = 20, .contacts = 4});
  open();
  auto viaPopover = fetchRecord<ContactSchema>(made.contactUids[0], &moc());
  auto viaMenu = fetchRecord<ContactSchema>(made.contactUids[1], &moc());
  // Archiving toggles, so the two results are comparable only from the same start: if both are
  // unarchived, the popover turns the first to archived and the menu must do the same to the
  // second.
  ASSERT_EQ(viaPopover->isArchived(), viaMenu->isArchived());
  const bool was = viaPopover->isArchived();
  VXPopover* popover = openPopover(made.contactUids[0]);
  ASSERT_TRUE(popover);
  QPointer<VXPopover> watched = popover;
  inPopover<QPushButton>(popover, "archiveButton")->click();
  EXPECT_EQ(viaPopover->isArchived(), !was);
  EXPECT_TRUE(moc().hasChanges());
  // The popover closes on the click and is deleted later; running the pending deletes turns the
  // QPointer null.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(watched.isNull());
  // Writes the popover's change, so that the check for pending changes at the end speaks for the
  // menu alone.
  ASSERT_TRUE(qySaveAndHandleError(moc()));

  // The caller owns the returned menu. The archive entry has to stay first, as it is triggered by
  // position.
  std::unique_ptr<QMenu> menu(controller_->menuForNode(findNodeByUID(controller_->treeContent(), made.contactUids[1]), 9));
  menu->actions()[0]->trigger();
  EXPECT_EQ(viaMenu->isArchived(), viaPopover->isArchived());
  EXPECT_FALSE(moc().hasChanges());
}

TEST_F(SidebarOutlineTest, PopoverEditsTitleNotesAndOnlyAValidIban) {
  GeneratedLibrary made = generateLibrary(moc(), {.documents = 20, .contacts = 3});
  open();
  auto contact = fetchRecord<ContactSchema>(made.contactUids[0], &moc());
  VXPopover* popover = openPopover(made.contactUids[0]);
  ASSERT_TRUE(popover);
  auto* title = inPopover<QLineEdit>(popover, "titleField");
  title->setText(QStringLiteral("Stadtwerke"));
  // setText() does not emit editingFinished, which a user causes by leaving the field or pressing
  // Return, so the test emits it.
  Q_EMIT title->editingFinished();
  inPopover<QPlainTextEdit>(popover, "notesField")->setPlainText(QStringLiteral("monthly"));
  auto* iban = inPopover<QLineEdit>(popover, "ibanField");
  // An IBAN is valid if, with its first four characters moved to the end and letters turned into
  // numbers (D is 13, E is 14), the remainder by 97 is 1. The valid number below ends in 00;
  // ending in 01 adds 1000000 to the converted number, which raises the remainder by 27 to 28.
  iban->setText(QStringLiteral("DE89 3704 0044 0532 0130 01"));  // check digits wrong
  Q_EMIT iban->editingFinished();
  EXPECT_EQ(contact->text(QStringLiteral("iban")), std::nullopt);
  // The rejected field should keep the focus, but a window that the platform did not activate
  // cannot hold it, so the check is waived then.
  EXPECT_TRUE(iban->hasFocus() || !popover->isActiveWindow());
  // Accepted input is normalised before it is stored: spaces are removed and letters become upper
  // case.
  iban->setText(QStringLiteral("de89 3704 0044 0532 0130 00"));
  Q_EMIT iban->editingFinished();
  EXPECT_EQ(contact->text(QStringLiteral("iban")), QStringLiteral("DE89370400440532013000"));
  EXPECT_EQ(contact->title(), QStringLiteral("Stadtwerke"));
  EXPECT_EQ(contact->text(QStringLiteral("notes")), QStringLiteral("monthly"));
  EXPECT_EQ(model()->data(indexOf(made.contactUids[0]), Qt::ToolTipRole).toString(), QStringLiteral("monthly"));
}

TEST_F(SidebarOutlineTest, DeletingACategoryFromItsPopoverClearsItFromItsDocumentsAndNoKeepsBoth) {
  GeneratedLibrary made = generateLibrary(moc(), {.documents = 60, .categories = 3});
  open();
  const QString uid = made.categoryUids[0];
  auto category = fetchRecord<CategorySchema>(uid, &moc());
  // Collected before the deletion, since afterwards nothing tells which documents had the
  // category.
  std::vector<std::shared_ptr<DocumentSchema>> had;
  for (const ObjectId& id : made.documents) {
    auto document = std::dynamic_pointer_cast<DocumentSchema>(moc().existingObject(id));
    if (document && document->text(QStringLiteral("category")) == uid) had.push_back(document);
  }
  // With no such document the check after the deletion would pass without testing anything.
  ASSERT_FALSE(had.empty());

  VXPopover* popover = openPopover(uid);
  ASSERT_TRUE(popover);
  QPointer<VXPopover> watched = popover;
  answerNextQuestion(QStringLiteral("No"));
  inPopover<QPushButton>(popover, "deleteButton")->click();
  EXPECT_EQ(question_, QStringLiteral("Are you sure you want to delete \"%1\"?").arg(category->title()));
  EXPECT_FALSE(category->qyIsDeleted());
  // Answering No leaves the popover open, so the same one serves for the second attempt.
  ASSERT_FALSE(watched.isNull());
  EXPECT_TRUE(popover->isVisible());

  int swaps = 0;
  QObject::connect(controller_.get(), &VXMainViewController::contentSwapped, [&] { ++swaps; });
  answerNextQuestion(QStringLiteral("Yes"));
  inPopover<QPushButton>(popover, "deleteButton")->click();
  EXPECT_TRUE(category->qyIsDeleted());
  EXPECT_FALSE(moc().hasChanges());
  for (const auto& document : had) EXPECT_EQ(document->text(QStringLiteral("category")), std::nullopt);
  // Waits for the row to be gone as well as for a swap, because one swap need not be the one that
  // carries the deletion.
  ASSERT_TRUE(waitFor([&] { return swaps >= 1 && !indexOf(uid).isValid(); }));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(watched.isNull());
}

TEST_F(SidebarOutlineTest, TheScreenshotShowsBadgesADimmedArchivedContactAHoveredRowAndTheJournal) {
  GeneratedLibrary made = generateLibrary(moc(), {.seed = 3, .documents = 150, .contacts = 6, .categories = 3, .tags = 3});
  setShowUnconfirmed(true);
  const QString archived = made.contactUids[0], hovered = made.contactUids[1];
  // Both flags are set outright, so the picture does not depend on which contacts the generator
  // happened to archive.
  fetchRecord<ContactSchema>(archived, &moc())->setValue(QStringLiteral("archived"), Value(true));
  fetchRecord<ContactSchema>(hovered, &moc())->setValue(QStringLiteral("archived"), Value(false));
  ASSERT_TRUE(qySaveAndHandleError(moc()));
  library_->handleDocumentsCount();
  open();
  ASSERT_TRUE(waitFor([&] { return controller_->badgeCountsDone() >= 1; }));
  EXPECT_TRUE(model()->data(indexOf(archived), SidebarModel::ArchivedRole).toBool());
  EXPECT_FALSE(model()->data(indexOf(hovered), SidebarModel::ArchivedRole).toBool());
  EXPECT_TRUE(outline()->isExpanded(indexOf(tree_uid::kJournal)));
  outline()->collapse(indexOf(tree_uid::kCategories));
  outline()->collapse(indexOf(tree_uid::kTags));
  // Resized ahead of the hover, which takes the row's position from the layout and would otherwise
  // point at an old place.
  controller_->view()->resize(900, 760);
  hover(hovered);
  ASSERT_EQ(outline()->hoveredIndex(), indexOf(hovered));
  // The macro must expand to a string literal, as QStringLiteral accepts nothing else; the build
  // supplies the folder.
  const QString folder = QStringLiteral(QUILLDESK_ARTIFACTS);
  ASSERT_TRUE(QDir().mkpath(folder));
  const QImage shot = controller_->view()->grab().toImage();
  ASSERT_FALSE(shot.isNull());
  EXPECT_TRUE(shot.save(folder + QStringLiteral("/sidebar.png")));
}

TEST_F(SidebarOutlineTest, TheOpenTreeItemNotificationSelectsItsNodeAtTheNextSwap) {
  GeneratedLibrary made = generateLibrary(moc(), {.documents = 20, .tags = 3});
  open();
  postInterfaceNotification(kShouldOpenTreeItemNotification, Value(made.categoryUids[1]));
  // The notification only notes the uid. The selection itself waits for the next swap, by which
  // time a node created just before would be in the tree.
  EXPECT_EQ(tree()->nextUIDToBeSelected(), made.categoryUids[1]);
  forceSwap();
  EXPECT_EQ(tree()->selectedUid(), made.categoryUids[1]);
  EXPECT_EQ(outline()->currentIndex(), indexOf(made.categoryUids[1]));
}

TEST_F(SidebarOutlineTest, EveryLibraryHasOneStateObjectThatNamesItsNode) {
  std::shared_ptr<VXState> state = VXState::of(*library_);
  ASSERT_TRUE(state);
  // Asking twice must give the same object, or two users of one library would each see a different
  // current node.
  EXPECT_EQ(VXState::of(*library_), state);
  EXPECT_EQ(state->description(), QStringLiteral("<VXState: currentTreeObject=(null)>"));
  TreeObjectPtr trash = TreeObject::make(TreeNodeKind::Trash, QStringLiteral("Trash"));
  trash->setUid(tree_uid::kTrash);
  state->setCurrentTreeObject(trash);
  EXPECT_EQ(state->description(), QStringLiteral("<VXState: currentTreeObject=<VXTrashTreeObject: journal/trash>>"));
}

}  // namespace
}  // namespace qd::testing
