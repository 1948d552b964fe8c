/*
 * Checks VXView from the outside: colour texts, properties set by key, drawing, hosting a
 * controller's view, and context menus supplied by a delegate. Keyed values go in through
 * setProperty and are read back through the typed getters. LabelController supplies a plain label
 * to host, and MenuDelegate records what the view asks of it and closes the menu it hands out.
 * Events are sent directly, so their effects can be checked as soon as sendEvent returns.
 */
#include "uikit/vx_view.h"

#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>

#include "uikit/view_alpha.h"
#include "uikit/vx_menu_delegate.h"
#include "uikit/vx_view_controller.h"

namespace qd {
namespace {

// Normalising trims spaces, drops one "#" and doubles each of three characters; it checks the
// length but not the digits, and keeps the case. That gives two kinds of failure: a wrong length
// has no normalised text and converts to black, while "#xyz" normalises to "xxyyzz" and converts
// to an invalid colour.
TEST(VXViewColour, HexTextsNormaliseAndConvert) {
  const QColor aabbcc = QColor::fromRgbF(0xaa / 255.0f, 0xbb / 255.0f, 0xcc / 255.0f, 1.0f);
  const QColor black = QColor::fromRgbF(0, 0, 0, 1.0f);
  struct Case {
    const char* text;
    std::optional<QString> normalized;
    QColor colour;  // invalid: no colour
  } const cases[] = {
      {"#abc", QStringLiteral("aabbcc"), aabbcc},
      {"abc", QStringLiteral("aabbcc"), aabbcc},
      {"  #aabbcc \t", QStringLiteral("aabbcc"), aabbcc},
      {"#AABBCC", QStringLiteral("AABBCC"), aabbcc},
      {"abcd", std::nullopt, black},  // a wrong length gives black
      {"", std::nullopt, black},
      {"#aabbccdd", std::nullopt, black},               // eight digits are not read
      {"#aabbcg", QStringLiteral("aabbcg"), QColor()},  // no hexadecimal digit: no colour
      {"#xyz", QStringLiteral("xxyyzz"), QColor()},
      {"##abc", std::nullopt, black},  // only one "#" is dropped
  };
  for (const Case& c : cases) {
    const QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(VXView::normalizeColorHexString(text), c.normalized) << c.text;
    EXPECT_EQ(VXView::colorFromHexString(text, 1.0), c.colour) << c.text;
  }
  // A tolerance is needed because QColor keeps alpha as a 16-bit integer, so 0.25 comes back as
  // 16384/65535, about 0.250004.
  EXPECT_NEAR(VXView::colorFromHexString(QStringLiteral("123"), 0.25).alphaF(), 0.25, 1e-4);
}

// The text is converted once, when it is set, with the view's alpha at that moment. The order of
// the two keys therefore matters: alpha first gives a half transparent red, alpha second leaves
// the red opaque.
TEST(VXViewKeys, AColourTextTakesTheAlphaTheViewHasWhenItArrives) {
  VXView alphaFirst;
  alphaFirst.setProperty("alpha", 0.5);
  alphaFirst.setProperty("bg", QStringLiteral("#ff0000"));
  EXPECT_NEAR(alphaFirst.backgroundColor().alphaF(), 0.5, 1e-4);

  VXView colourFirst;
  colourFirst.setProperty("BackgroundColor", QStringLiteral("#ff0000"));
  colourFirst.setProperty("alpha", 0.5);
  // The later alpha belongs to the view alone and is not worked into the stored colour.
  EXPECT_EQ(colourFirst.backgroundColor().alphaF(), 1.0f);
  EXPECT_DOUBLE_EQ(alphaValue(&colourFirst), 0.5);
}

TEST(VXViewKeys, ColourValuesOfOtherKindsAreIgnoredAndUnreadableTextsClearTheColour) {
  VXView view;
  view.setProperty("color", QColor(Qt::blue));
  // A number is neither a colour nor a text, so the blue set before stays.
  view.setProperty("color", 42);
  EXPECT_EQ(view.backgroundColor(), QColor(Qt::blue));
  // Six characters pass the length check, so this converts to no colour instead of black.
  view.setProperty("color", QStringLiteral("#xyzxyz"));
  EXPECT_FALSE(view.backgroundColor().isValid());
}

TEST(VXViewKeys, BorderListSetsTheNamedEdgesOnly) {
  VXView view;
  // Spaces around the names are dropped, and "frame" names no edge, so it is passed over without
  // affecting the others.
  view.setProperty("border", QStringLiteral(" top ,bottom , frame"));
  const VXView::Borders borders = view.borders();
  EXPECT_TRUE(borders.top);
  EXPECT_TRUE(borders.bottom);
  EXPECT_FALSE(borders.left);
  EXPECT_FALSE(borders.right);
}

TEST(VXViewKeys, OpaqueIsAnnouncedAndUnknownKeysStayPlainProperties) {
  VXView view;
  // A spy counts only signals sent after it is made, so it comes before the property is set.
  QSignalSpy opaqueChanges(&view, &VXView::opaqueChanged);
  view.setProperty("opaque", true);
  ASSERT_EQ(opaqueChanges.size(), 1);
  EXPECT_TRUE(opaqueChanges.at(0).at(0).toBool());
  view.setProperty("corner", 6.5);
  EXPECT_DOUBLE_EQ(view.cornerRadius(), 6.5);
  view.setProperty("shadow", QStringLiteral("deep"));
  EXPECT_EQ(view.property("shadow").toString(), QStringLiteral("deep"));
}

TEST(VXViewDrawing, WithoutColourNothingIsDrawnAndCornersStayClear) {
  VXView plain;
  plain.resize(40, 40);
  QImage blank(40, 40, QImage::Format_ARGB32_Premultiplied);
  // A new QImage has undefined pixels. Filled with transparent first, a pixel with alpha 0
  // afterwards is one that nothing was drawn on.
  blank.fill(Qt::transparent);
  // DrawChildren alone leaves out the window background that render() paints by default, which
  // would otherwise hide whether the view itself drew anything.
  plain.render(&blank, QPoint(), QRegion(), QWidget::DrawChildren);
  EXPECT_EQ(blank.pixelColor(20, 20).alpha(), 0);

  VXView rounded;
  rounded.resize(40, 40);
  rounded.setBackgroundColor(Qt::red);
  rounded.setCornerRadius(10);
  QImage drawn(40, 40, QImage::Format_ARGB32_Premultiplied);
  drawn.fill(Qt::transparent);
  rounded.render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
  EXPECT_EQ(drawn.pixelColor(20, 20), QColor(Qt::red));
  // The corner pixel's centre lies about 13.4 from the arc's centre at (10, 10), outside the
  // radius of 10.
  EXPECT_EQ(drawn.pixelColor(0, 0).alpha(), 0);
}

class LabelController : public VXViewController {
 protected:
  QWidget* loadView() override { return new QLabel(QStringLiteral("hosted")); }
};

TEST(VXViewHosting, TheHostedViewFillsTheHostAndFollowsItsSize) {
  VXView host;
  host.resize(200, 100);
  auto* stray = new QLabel(&host);
  // A QPointer becomes null when its object is destroyed, so it can still be read once the label
  // is gone.
  QPointer<QLabel> strayGuard = stray;
  // Declared after the host, so it is destroyed first and takes its view out while the host still
  // exists.
  LabelController controller;
  host.setViewController(&controller);
  EXPECT_TRUE(strayGuard.isNull());  // subviews removed
  QWidget* hosted = controller.view();
  EXPECT_EQ(hosted->parentWidget(), &host);
  EXPECT_EQ(hosted->geometry(), QRect(0, 0, 200, 100));
  host.resize(300, 150);
  host.show();  // a hidden widget hears of its new size when it is shown
  EXPECT_EQ(hosted->geometry(), QRect(0, 0, 300, 150));
}

TEST(VXViewHosting, HostingTheSameControllerAgainChangesNothingAndNilEmpties) {
  VXView host;
  LabelController first;
  first.setRepresentedObject(QStringLiteral("record"));
  host.setViewController(&first);
  QWidget* hosted = first.view();
  // Setting the same controller must not count as a change: a change clears the represented object
  // of the controller that leaves, and "record" would be lost.
  host.setViewController(&first);
  EXPECT_EQ(hosted->parentWidget(), &host);
  EXPECT_EQ(first.representedObject(), QVariant(QStringLiteral("record")));

  LabelController second;
  host.setViewController(&second);
  EXPECT_FALSE(first.representedObject().isValid());  // cleared for the controller that leaves
  EXPECT_EQ(first.view()->parentWidget(), nullptr);   // taken out, still its controller's
  host.setViewController(nullptr);
  EXPECT_TRUE(host.findChildren<QWidget*>().isEmpty());
  EXPECT_EQ(host.viewController(), nullptr);
}

TEST(VXViewHosting, AControllerThatGoesTakesItsViewAlong) {
  VXView host;
  auto* controller = new LabelController;
  host.setViewController(controller);
  // Deleted while still hosted, without setting the host's controller to null first; the host must
  // not be left with a dangling pointer.
  delete controller;
  EXPECT_EQ(host.viewController(), nullptr);
  EXPECT_TRUE(host.findChildren<QWidget*>().isEmpty());
}

class MenuDelegate : public QObject, public VXMenuDelegate {
 public:
  QMenu* menuForView(QWidget* view, QContextMenuEvent*) override {
    ++asked;
    askedFor = view;
    // Tested first, because the timer below needs a living menu as its context object.
    if (!menu) return nullptr;
    // Queued before the view opens the menu, it fires in the menu's own event loop. Without it the
    // second click in the menu test would wait for a user to close the menu.
    QTimer::singleShot(0, menu, &QMenu::hide);  // closes the menu once it tracks
    return menu;
  }
  // The parameter hides the field of the same name, hence this->.
  void didCloseMenu(QMenu* closed, QContextMenuEvent*) override { this->closed = closed; }

  QMenu* menu = nullptr;
  int asked = 0;
  QWidget* askedFor = nullptr;
  QMenu* closed = nullptr;
};

TEST(VXViewMenu, TheDelegateReplacesTheViewsMenuOnEveryContextClick) {
  VXView view;
  view.resize(50, 50);
  QMenu own;
  view.setMenu(&own);
  MenuDelegate delegate;
  view.setMenuDelegate(&delegate);

  QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), view.mapToGlobal(QPoint(5, 5)));
  // The delegate has no menu to offer yet, so nothing opens and the call returns at once.
  QCoreApplication::sendEvent(&view, &click);
  EXPECT_EQ(delegate.asked, 1);
  EXPECT_EQ(delegate.askedFor, &view);
  EXPECT_EQ(view.menu(), nullptr);  // nil replaces the view's own menu too

  QMenu offered;
  offered.addAction(QStringLiteral("Open"));
  delegate.menu = &offered;
  QContextMenuEvent second(QContextMenuEvent::Mouse, QPoint(5, 5), view.mapToGlobal(QPoint(5, 5)));
  // Returns only after the menu has opened and closed again, so the delegate has already been told
  // of the closing when it is checked.
  QCoreApplication::sendEvent(&view, &second);
  EXPECT_EQ(view.menu(), &offered);
  EXPECT_EQ(delegate.closed, &offered);
}

TEST(VXViewMenu, ADelegateThatHasGoneIsNotAsked) {
  VXView view;
  auto* delegate = new MenuDelegate;
  view.setMenuDelegate(delegate);
  // The view is not told to drop its delegate; it has to notice the deletion by itself.
  delete delegate;
  EXPECT_EQ(view.menuDelegate(), nullptr);
  QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(1, 1), QPoint(1, 1));
  QCoreApplication::sendEvent(&view, &click);  // must not reach the deleted delegate
}

}  // namespace
}  // namespace qd
