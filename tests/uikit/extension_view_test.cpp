/*
 * Checks how a placeholder widget takes in a view, directly or through a controller, and what this
 * does to the window around it. HostFixture fills a shown window with the placeholder, so their
 * sizes can be compared directly, and SizedController supplies views of known size and text.
 * Handing over a controller resizes the window to its view; afterwards size flows the other way,
 * from the window through the layout to the placeholder and the hosted view.
 */
#include "uikit/extension_view.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include "uikit/vx_view_controller.h"
#include "uikit_test_support.h"

namespace qd {
namespace {

// A controller whose view has the given size and says "Hello".
class SizedController : public VXViewController {
 public:
  explicit SizedController(QSize size) : size_(size) {}

 protected:
  QWidget* loadView() override {
    auto* view = new QWidget;
    view->resize(size_);
    view->setToolTip(QStringLiteral("Search"));
    label = new QLabel(QStringLiteral("Hello"), view);
    return view;
  }

 public:
  // Null until loadView() has run, so read it only after the view was asked for; the view owns the
  // label.
  QLabel* label = nullptr;

 private:
  QSize size_;
};

// A shown window whose whole content is the placeholder.
struct HostFixture {
  HostFixture() {
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    placeholder = new ExtensionView(&window);
    layout->addWidget(placeholder);
    window.setGeometry(120, 90, 300, 200);
    window.show();
    // A constructor cannot use the ASSERT macros, so a window that never appears is reported but
    // the test body still runs.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
  }

  QWidget window;
  ExtensionView* placeholder;
};

TEST(ExtensionView, AnotherControllerReplacesTheViewAndTheWindowKeepsItsTopLeftCorner) {
  testing::useTestStringTable();
  HostFixture fixture;
  SizedController first(QSize(400, 250));
  SizedController second(QSize(500, 320));

  fixture.placeholder->setContainerViewController(&first);
  EXPECT_EQ(fixture.window.geometry(), QRect(120, 90, 400, 250));
  EXPECT_EQ(first.view()->parentWidget(), fixture.placeholder);
  EXPECT_EQ(first.label->text(), QStringLiteral("Hallo"));  // localised
  EXPECT_EQ(first.view()->toolTip(), QStringLiteral("Suchen"));

  fixture.placeholder->setContainerViewController(&second);
  EXPECT_EQ(fixture.window.geometry(), QRect(120, 90, 500, 320));
  EXPECT_EQ(fixture.placeholder->findChildren<QWidget*>(Qt::FindDirectChildrenOnly),
            QList<QWidget*>({second.view()}));
  EXPECT_EQ(first.view()->parentWidget(), nullptr);  // its controller still owns it
  // The window has its new size at once, while the placeholder gets its own through the layout, so
  // the geometry check below has to come after this wait.
  QTRY_COMPARE(fixture.placeholder->size(), QSize(500, 320));
  EXPECT_EQ(second.view()->geometry(), QRect(QPoint(0, 0), fixture.placeholder->size()));
}

TEST(ExtensionView, AssigningNothingChangesNothing) {
  HostFixture fixture;
  SizedController controller(QSize(400, 250));
  fixture.placeholder->setContainerViewController(&controller);
  const QRect frame = fixture.window.geometry();
  fixture.placeholder->setContainerViewController(nullptr);
  fixture.placeholder->setContainerView(nullptr);
  EXPECT_EQ(fixture.window.geometry(), frame);
  EXPECT_EQ(controller.view()->parentWidget(), fixture.placeholder);
  EXPECT_TRUE(controller.view()->isVisible());
  // The getter does report the null, although the controller's view is still hosted and visible.
  EXPECT_EQ(fixture.placeholder->containerViewController(), nullptr);
}

TEST(ExtensionView, WithoutAWindowTheViewIsHostedAndNothingElseMoves) {
  ExtensionView placeholder;
  // The placeholder is smaller than the 400 × 250 view and has no window to enlarge, so it is the
  // view that gives way.
  placeholder.resize(200, 100);
  SizedController controller(QSize(400, 250));
  placeholder.setContainerViewController(&controller);
  EXPECT_EQ(placeholder.size(), QSize(200, 100));
  EXPECT_EQ(controller.view()->geometry(), QRect(0, 0, 200, 100));
}

TEST(ExtensionView, TheHostedViewFollowsThePlaceholdersSize) {
  HostFixture fixture;
  auto* plain = new QWidget;
  plain->resize(260, 180);
  fixture.placeholder->setContainerView(plain);
  QTRY_COMPARE(plain->size(), fixture.placeholder->size());
  fixture.window.resize(420, 330);
  QTRY_COMPARE(fixture.placeholder->size(), QSize(420, 330));
  EXPECT_EQ(plain->geometry(), QRect(0, 0, 420, 330));
  // This is smaller than the 260 × 180 the view started with, which shows that the initial size
  // does not act as a minimum.
  fixture.window.resize(150, 120);
  QTRY_COMPARE(plain->size(), QSize(150, 120));
}

TEST(ExtensionView, APlainViewStaysItsPropertyWhileAControllerIsShown) {
  HostFixture fixture;
  auto* plain = new QWidget;
  plain->resize(260, 180);
  fixture.placeholder->setContainerView(plain);
  SizedController controller(QSize(400, 250));
  fixture.placeholder->setContainerViewController(&controller);
  // Comparing the pointers does not touch the view, so the test stops here before isVisible()
  // could reach a deleted widget.
  ASSERT_EQ(fixture.placeholder->containerView(), plain);  // kept aside, not deleted
  EXPECT_FALSE(plain->isVisible());
  fixture.placeholder->setContainerView(plain);  // and shown again
  EXPECT_EQ(plain->parentWidget(), fixture.placeholder);
  EXPECT_EQ(controller.view()->parentWidget(), nullptr);
  EXPECT_EQ(fixture.window.geometry().topLeft(), QPoint(120, 90));
}

}  // namespace
}  // namespace qd
