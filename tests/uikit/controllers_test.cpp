#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include "uikit/current_library.h"
#include "uikit/end_editing.h"
#include "uikit/responder_chain.h"
#include "uikit/vx_menu.h"
#include "uikit/vx_view.h"
#include "uikit/vx_view_controller.h"
#include "uikit/vx_window.h"
#include "uikit/vx_window_controller.h"
#include "uikit_test_support.h"

namespace qd {
namespace {

TEST(VXViewControllerLibrary, AControllerMadeWithoutALibraryWarnsOnEveryUse) {
  setCurrentLibrarySource(nullptr);
  VXViewController controller;
  testing::LogCapture warnings(kLogWarning);
  EXPECT_EQ(controller.library(), nullptr);
  EXPECT_EQ(controller.library(), nullptr);
  EXPECT_EQ(warnings.messages(), QStringList(2, QStringLiteral("VXViewController.library is nil")));
}

TEST(VXViewControllerLibrary, TheLibraryIsTakenFromTheSourceWhenTheControllerIsMade) {
  int asked = 0;
  setCurrentLibrarySource([&asked] {
    ++asked;
    return std::shared_ptr<VXLedraLibrary>();
  });
  VXViewController controller;
  EXPECT_EQ(asked, 1);
  controller.library();
  EXPECT_EQ(asked, 1);  // kept from creation, never looked up again
  setCurrentLibrarySource(nullptr);
}

TEST(VXWindowLibrary, AWindowWithoutControllerOrLibraryWarnsAndAnswersTheCurrentOne) {
  setCurrentLibrarySource(nullptr);
  VXWindow window;
  testing::LogCapture warnings(kLogWarning);
  EXPECT_EQ(window.library(), nullptr);
  auto* controller = new VXWindowController;
  controller->setWindow(&window);
  EXPECT_EQ(window.library(), nullptr);
  ASSERT_EQ(warnings.messages().size(), 2);
  EXPECT_EQ(warnings.messages().at(0), QStringLiteral("Library (null) not found in (null). Instead (null)"));
  EXPECT_TRUE(warnings.messages().at(1).startsWith(
      QStringLiteral("Library (null) not found in <qd::VXWindowController: 0x")));
  controller->setWindow(nullptr);
  delete controller;
}

TEST(VXWindowLibrary, ChangingTheWindowControllerIsAnnounced) {
  VXWindow window;
  QSignalSpy changes(&window, &VXWindow::libraryChanged);
  VXWindowController controller;
  controller.setWindow(&window);
  EXPECT_EQ(window.windowController(), &controller);
  EXPECT_EQ(changes.size(), 1);
  controller.setWindow(nullptr);
  EXPECT_EQ(window.windowController(), nullptr);
  EXPECT_EQ(changes.size(), 2);
}

// Records which object handled the test actions.
class Handler : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  QObject* lastSender = nullptr;
  int calls = 0;

 public Q_SLOTS:
  void copyRecord(QObject* sender) {
    lastSender = sender;
    ++calls;
  }
};

class HandlingWidget : public QWidget {
  Q_OBJECT

 public:
  using QWidget::QWidget;
  int calls = 0;

 public Q_SLOTS:
  void copyRecord(QObject*) { ++calls; }
};

class HandlingController : public VXViewController {
  Q_OBJECT

 public:
  int calls = 0;

 public Q_SLOTS:
  void copyRecord(QObject*) { ++calls; }

 protected:
  QWidget* loadView() override {
    auto* view = new QWidget;
    field = new QLineEdit(view);
    return view;
  }

 public:
  QLineEdit* field = nullptr;
};

class HandlingWindowController : public VXWindowController {
  Q_OBJECT

 public:
  int calls = 0;

 public Q_SLOTS:
  void copyRecord(QObject*) { ++calls; }
};

TEST(ResponderChain, AHostedControllerFollowsItsViewAndSkipsItsHost) {
  VXWindow window;
  auto* outer = new QWidget;
  window.setCentralWidget(outer);
  auto* host = new VXView(outer);
  HandlingController controller;
  host->setViewController(&controller);

  QList<QObject*> chain;
  for (QObject* at = controller.field; at; at = nextResponder(at)) chain << at;
  const QList<QObject*> expected{controller.field, controller.view(), &controller, outer, &window, qApp};
  EXPECT_EQ(chain, expected);
}

TEST(ResponderChain, ActionsGoToTheFirstHandlerAlongTheChain) {
  VXWindow window;
  auto* content = new HandlingWidget;
  window.setCentralWidget(content);
  auto* field = new QLineEdit(content);
  HandlingWindowController windowController;
  windowController.setWindow(&window);
  Handler sender;

  EXPECT_EQ(targetForAction("copyRecord", field), content);
  EXPECT_TRUE(sendAction("copyRecord", &sender, field));
  EXPECT_EQ(content->calls, 1);
  EXPECT_EQ(windowController.calls, 0);

  // From outside the handling widget the window controller is the first handler.
  EXPECT_EQ(targetForAction("copyRecord", &window), &windowController);
  EXPECT_FALSE(sendAction("pasteRecord", &sender, field));
  windowController.setWindow(nullptr);
}

TEST(ResponderChain, TheApplicationDelegateEndsTheChain) {
  Handler delegate;
  setApplicationDelegate(&delegate);
  QWidget lone;
  Handler sender;
  EXPECT_TRUE(sendAction("copyRecord", &sender, &lone));
  EXPECT_EQ(delegate.calls, 1);
  EXPECT_EQ(delegate.lastSender, &sender);
  setApplicationDelegate(nullptr);
  EXPECT_EQ(targetForAction("copyRecord", &lone), nullptr);
}

TEST(ResponderChain, RoutedMenuCommandsAreEnabledWhileSomeoneHandlesThem) {
  HandlingWidget window;
  auto* field = new QLineEdit(&window);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  field->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), field);

  VXMenu menu;
  QAction* copy = menu.addAction(QStringLiteral("Copy"));
  QAction* paste = menu.addAction(QStringLiteral("Paste"));
  routeThroughResponderChain(copy, "copyRecord");
  routeThroughResponderChain(paste, "pasteRecord");
  validateRoutedCommand(copy);
  validateRoutedCommand(paste);
  EXPECT_TRUE(copy->isEnabled());
  EXPECT_FALSE(paste->isEnabled());
  copy->trigger();
  EXPECT_EQ(window.calls, 1);
}

// Counts the focus changes a widget is told of.
class FocusCounter : public QObject {
 public:
  int ins = 0;
  int outs = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::FocusIn) ++ins;
    if (event->type() == QEvent::FocusOut) ++outs;
    return false;
  }
};

TEST(EndEditing, AFieldBeingEditedLosesTheFocusTwiceAndTheWindowKeepsNone) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* field = new QLineEdit;
  layout->addWidget(field);
  layout->addWidget(new QLineEdit);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  field->setFocus();
  QTest::keyClicks(field, QStringLiteral("typed"));
  QSignalSpy finished(field, &QLineEdit::editingFinished);
  FocusCounter focus;
  field->installEventFilter(&focus);

  forceEndEditing(&window);
  EXPECT_EQ(focus.outs, 2);
  EXPECT_EQ(focus.ins, 1);
  EXPECT_EQ(window.focusWidget(), nullptr);
  EXPECT_EQ(QApplication::focusWidget(), nullptr);
  EXPECT_GE(finished.size(), 1);
  EXPECT_EQ(field->text(), QStringLiteral("typed"));
}

TEST(EndEditing, AnOpenCellEditorCommitsAndClosesWhileTheWindowHasNoFocusWidgetAfterwards) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* table = new QTableView;
  layout->addWidget(table);
  QStandardItemModel model(1, 1);
  model.setItem(0, 0, new QStandardItem(QStringLiteral("old")));
  table->setModel(&model);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  table->setFocus();
  table->edit(model.index(0, 0));
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(editor, nullptr);
  editor->setText(QStringLiteral("new"));
  QPointer<QLineEdit> editorGuard = editor;

  forceEndEditing(&window);
  EXPECT_EQ(model.item(0, 0)->text(), QStringLiteral("new"));
  EXPECT_EQ(window.focusWidget(), nullptr);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(editorGuard.isNull());  // the editor closed
}

TEST(EndEditing, AWindowWithoutFocusWidgetIsLeftAsItIs) {
  QWidget window;
  auto* field = new QLineEdit(&window);
  QSignalSpy finished(field, &QLineEdit::editingFinished);
  forceEndEditing(&window);
  EXPECT_EQ(window.focusWidget(), nullptr);
  EXPECT_EQ(finished.size(), 0);
}

TEST(VXWindowSheet, ConfirmingTheSheetCommitsReportsZeroAndHides) {
  VXWindow sheet;
  auto* field = new QLineEdit;
  sheet.setCentralWidget(field);
  sheet.show();
  sheet.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
  field->setFocus();
  QSignalSpy ended(&sheet, &VXWindow::sheetEnded);
  sheet.doConfirmSheet(nullptr);
  ASSERT_EQ(ended.size(), 1);
  EXPECT_EQ(ended.at(0).at(0).toInt(), 0);
  EXPECT_FALSE(sheet.isVisible());
  EXPECT_EQ(sheet.focusWidget(), nullptr);
}

}  // namespace
}  // namespace qd

#include "controllers_test.moc"
