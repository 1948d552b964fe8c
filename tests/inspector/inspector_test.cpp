/*
 * Checks the inspector as a whole: which panels it stacks for a document, how they are laid out,
 * and what happens to focus, confirm button and panels as documents and notifications change. Each
 * test runs on the library of InspectorFixture with the inspector's view in a real, active window,
 * because focus and key events need one. Setting a document builds the stack, so the tests look
 * panels up again after each change instead of keeping pointers to them.
 */
#include "inspector_fixture.h"

#include "foundation/interface_notifications.h"
#include "inspector/panels/info_panel_names.h"
#include "inspector/panels/vx_info_in_out_doc.h"
#include "inspector/panels/vx_info_notes.h"
#include "inspector/panels/vx_info_view_controller.h"
#include "inspector/panels/vx_view_controllers_listed_view.h"
#include "platform/kit/user_defaults.h"

#include <QApplication>
#include <QPointer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace qd::testing {
namespace {

// The panels of a typed document: no gross, taxes, payment or bank, whatever the settings say. The
// order is part of the expectation.
const QStringList kTypedPanels = {"VXInfoInOutDoc",  "VXInfoReference", "VXInfoTitle", "VXInfoDate",
                                  "VXInfoContact",   "VXInfoCategory",  "VXInfoTags",  "VXInfoNotes"};
// The full list for a booking, in stack order, with every show setting on and debugging enabled.
const QStringList kBookingPanels = {"VXInfoInOutDoc", "VXInfoReference", "VXInfoTitle",   "VXInfoDate",   "VXInfoGross",
                                    "VXInfoTaxValues", "VXInfoContact",  "VXInfoCategory", "VXInfoTags",  "VXInfoNotes",
                                    "VXInfoPayment",  "VXInfoBank",      "VXInfoDebug"};

// The inspector in a shown, active window.
class InspectorTest : public InspectorFixture {
 protected:
  void SetUp() override {
    InspectorFixture::SetUp();
    // Created after the base SetUp, which makes the library current and turns the show settings
    // on.
    inspector_ = std::make_unique<VXInfoViewController>();
    auto* layout = new QVBoxLayout(&window_);
    layout->addWidget(inspector_->view());
    window_.resize(330, 900);
    window_.show();
    QApplication::setActiveWindow(&window_);
    // Without an active window QApplication::focusWidget() stays null and the focus tests could
    // not work.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
  }
  void TearDown() override {
    // The inspector and its panels go first, while the library they show is still open.
    inspector_.reset();
    InspectorFixture::TearDown();
  }
  VXViewControllersListedView& stack() const { return *inspector_->listViewController(); }
  // Finds the first panel of a class, or null when the stack has none. The stack owns the panel,
  // and a rebuild drops it, so the pointer should not be kept across a change of document.
  template <class Panel>
  Panel* panel() const {
    for (const auto& controller : stack().viewControllers())
      if (auto* found = qobject_cast<Panel*>(controller.get())) return found;
    return nullptr;
  }

  QWidget window_;
  std::unique_ptr<VXInfoViewController> inspector_;
};

TEST_F(InspectorTest, PanelListsFollowTheKindOfDocumentAndTheSettings) {
  // Lets the stack end in VXInfoDebug further down, as the direct call with true does. The
  // fixture's TearDown removes it again.
  UserDefaults::standard().setValue(QStringLiteral("Debug"), true);
  const auto typed = makeDocument(QStringLiteral("Contract"), true);
  const auto booking = makeDocument(QStringLiteral("Receipt"));
  EXPECT_EQ(infoPanelNames(*typed, *settings(), false), kTypedPanels);
  EXPECT_EQ(infoPanelNames(*booking, *settings(), true), kBookingPanels);

  // The stack keeps the order.
  inspector_->setDocument(booking);
  EXPECT_EQ(stack().panelNames(), kBookingPanels);

  setAllShowSettings(false);
  // With every show setting off, three panels remain that no setting controls.
  EXPECT_EQ(infoPanelNames(*booking, *settings(), false), QStringList({"VXInfoInOutDoc", "VXInfoDate", "VXInfoGross"}));
  // Turning taxes on has no effect for a typed document: its kind decides before the setting does.
  settings()->setValue(QStringLiteral("sShowTax"), true);
  EXPECT_FALSE(infoPanelNames(*typed, *settings(), false).contains("VXInfoTaxValues"));
}

TEST_F(InspectorTest, PanelsArePackedFromTheTopAtTheStacksWidth) {
  inspector_->setDocument(makeDocument(QStringLiteral("Receipt")));
  // The running sum of the heights: each panel has to begin exactly where the one above ends, and
  // the document view has to end with the last one.
  int y = 0;
  for (const auto& controller : stack().viewControllers()) {
    const QWidget* view = controller->view();
    EXPECT_EQ(view->y(), y) << controller->metaObject()->className();
    EXPECT_EQ(view->width(), stack().documentView()->width());
    y += view->height();
  }
  EXPECT_EQ(stack().documentView()->height(), y);
}

TEST_F(InspectorTest, NotesFocusIsCarriedToTheNextDocumentAndTagZeroIsNot) {
  const auto first = makeDocument(QStringLiteral("First"));
  const auto second = makeDocument(QStringLiteral("Second"));
  inspector_->setDocument(first);
  panel<VXInfoNotes>()->textView()->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), panel<VXInfoNotes>()->textView());

  inspector_->setDocument(second);
  // The panels were replaced, so the focused text view is a new object, and it may get the focus
  // only after setDocument has returned. Hence the wait and the fresh lookup on each try.
  ASSERT_TRUE(QTest::qWaitFor([&] { return panel<VXInfoNotes>() && QApplication::focusWidget() == panel<VXInfoNotes>()->textView(); }));
  EXPECT_EQ(panel<VXInfoNotes>()->document(), second);

  // A segment button has tag 0: the focus is not restored to it.
  QToolButton* segment = panel<VXInfoInOutDoc>()->segmented()->segment(1);
  // Makes sure that the button can take the focus at all; otherwise the assertion two lines below
  // would fail.
  segment->setFocusPolicy(Qt::StrongFocus);
  segment->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), segment);
  inspector_->setDocument(first);
  // Gives a delayed restoring of the focus the chance to happen. Checked at once, the test could
  // pass merely by being too early.
  QTest::qWait(20);
  const QWidget* focus = QApplication::focusWidget();
  // No focus at all is fine, and so is focus elsewhere; only a tool button inside the inspector
  // would mean that tag 0 was matched.
  EXPECT_FALSE(focus && qobject_cast<const QToolButton*>(focus) && inspector_->view()->isAncestorOf(focus));
}

TEST_F(InspectorTest, ConfirmTitleFollowsAltForBookings) {
  const auto booking = makeDocument(QStringLiteral("Receipt"));
  inspector_->setDocument(booking);
  EXPECT_EQ(inspector_->confirmButton()->text(), QStringLiteral("Confirm and Next"));

  // Sent to the window handle and not to a widget, so that it passes through Qt's window event
  // handling, which keeps track of the held modifiers. The notification then makes the inspector
  // read them again.
  QTest::keyPress(window_.windowHandle(), Qt::Key_Alt, Qt::AltModifier);
  postInterfaceNotification(kShouldUpdateConfirmButtonNotification);
  EXPECT_EQ(inspector_->confirmButton()->text(), QStringLiteral("Confirm and Paid"));

  // Alt is still held here, yet a typed document keeps the plain title, as there is nothing to
  // pay.
  inspector_->setDocument(makeDocument(QStringLiteral("Contract"), true));
  EXPECT_EQ(inspector_->confirmButton()->text(), QStringLiteral("Confirm and Next"));

  inspector_->setDocument(booking);
  QTest::keyRelease(window_.windowHandle(), Qt::Key_Alt, Qt::NoModifier);
  postInterfaceNotification(kShouldUpdateConfirmButtonNotification);
  EXPECT_EQ(inspector_->confirmButton()->text(), QStringLiteral("Confirm and Next"));
}

TEST_F(InspectorTest, TabWalksDownTheStack) {
  inspector_->setDocument(makeDocument(QStringLiteral("Receipt")));
  // The text inputs in stack order; Tab may pass buttons on its way.
  std::vector<QWidget*> inputs;
  for (const auto& controller : stack().viewControllers()) {
    for (QWidget* field : controller->view()->findChildren<QWidget*>()) {
      if ((qobject_cast<QLineEdit*>(field) || qobject_cast<QPlainTextEdit*>(field)) && field->isVisible() &&
          (field->focusPolicy() & Qt::TabFocus))
        inputs.push_back(field);
    }
  }
  // Guards the final comparison, which would say little for an empty or very short list, and
  // front() needs an element.
  ASSERT_GT(inputs.size(), size_t(5));
  inputs.front()->setFocus();
  std::vector<QWidget*> visited{inputs.front()};
  // Ends when as many inputs were visited as exist. The limit of 60 stops the loop if Tab gets
  // stuck or circles among other widgets.
  for (int press = 0; press < 60 && visited.size() < inputs.size(); ++press) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* focus = QApplication::focusWidget();
    if (std::find(inputs.begin(), inputs.end(), focus) != inputs.end()) visited.push_back(focus);
  }
  // Comparing whole lists catches a skipped field, a wrong order and a field visited twice.
  EXPECT_EQ(visited, inputs);
}

TEST_F(InspectorTest, OnlyTheShownDocumentsImportRebuildsThePanels) {
  const auto shown = makeDocument(QStringLiteral("Shown"));
  const auto other = makeDocument(QStringLiteral("Other"));
  inspector_->setDocument(shown);
  // A rebuild drops the panels (a new one may take a dropped one's address).
  const QPointer<VXViewController> before = stack().viewControllers().front().get();

  // The notification names a document by its row. This one belongs to the other document, so the
  // panels must survive.
  NotificationCenter::defaultCenter().post(kDidImportItemNotification, nullptr,
                                           {{QStringLiteral("docID"), Value(other->objectId().row)}});
  EXPECT_FALSE(before.isNull());

  NotificationCenter::defaultCenter().post(kDidImportItemNotification, nullptr,
                                           {{QStringLiteral("docID"), Value(shown->objectId().row)}});
  EXPECT_TRUE(before.isNull());
}

TEST_F(InspectorTest, ShouldUpdateViewRebuildsOnlyWhileADocumentIsShown) {
  inspector_->setDocument(makeDocument(QStringLiteral("Shown")));
  // A QPointer turns null when its object is deleted, which is how the test sees that the old
  // panels are gone.
  const QPointer<VXViewController> before = stack().viewControllers().front().get();
  postInterfaceNotification(kShouldUpdateViewNotification);
  EXPECT_TRUE(before.isNull());

  // Without a document the inspector observes nothing and keeps its panels, showing nothing.
  inspector_->setDocument(nullptr);
  const QPointer<VXViewController> kept = stack().viewControllers().front().get();
  postInterfaceNotification(kShouldUpdateViewNotification);
  EXPECT_FALSE(kept.isNull());
  EXPECT_EQ(stack().document(), nullptr);
}

}  // namespace
}  // namespace qd::testing
