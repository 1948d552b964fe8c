/*
 * Exercises a flat push button from its pure layout function up to its drawn pixels. Mouse events
 * or setters change the on state and the colours, and the tests read the outcome from the button's
 * layers: value() is the colour a layer is heading for, presentedValue() the one it shows during a
 * fade, and animation() the fade itself or null. ButtonFixture gives the mouse tests a shown
 * window to work in, while the colour tests read the layers of a button that is never shown.
 */
#include "uikit/flat_button.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "uikit/view_alpha.h"
#include "test_files.h"

namespace qd {
namespace {

// These keys pick the animated colour to read from a layer, and must match the names the button's
// layers use.
const QByteArray kBackground = QByteArrayLiteral("backgroundColor");
const QByteArray kShadow = QByteArrayLiteral("shadowColor");
const QColor kClear(0, 0, 0, 0);

// A 16 × 16 disc, the mask of an icon.
QImage discImage() {
  QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds uninitialised pixels, so it has to be cleared before only the disc is
  // painted.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Qt::black);
  painter.setPen(Qt::NoPen);
  painter.drawEllipse(QRectF(1, 1, 14, 14));
  return image;
}

// A shown window holding one 100 × 30 flat button.
struct ButtonFixture {
  ButtonFixture() {
    window.resize(200, 100);
    button = new FlatButton(&window);
    button->setGeometry(20, 20, 100, 30);
    button->setTitle(QStringLiteral("Save"));
    button->setActiveButtonColor(Qt::blue);
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  // In button coordinates this is (180 - 20, 90 - 20) = (160, 70), which is beyond the 100 × 30
  // button but still inside the window.
  QPoint outside() const { return button->mapFromParent(QPoint(180, 90)); }

  QWidget window;
  FlatButton* button;
};

TEST(FlatButtonLayout, IconAndTitleGoWhereTheImagePositionSays) {
  // These sizes leave 100 - 16 - 40 = 44 of the width and 30 - 16 - 14 = 0 of the height, the
  // amounts divided by 3 for the gaps in the table. With the image on the left, the title ends 6
  // before the right edge, 100 - 40 - 6 = 54; on the right, the icon ends one gap before it, 100 -
  // 16 - 15 = 69.
  const QSizeF bounds(100, 30), icon(16, 16), title(40, 14);
  // An icon origin that no image position would produce, so a case that returns it has passed the
  // given origin through.
  const QPointF unchanged(3, 4);
  struct Case {
    ImagePosition position;
    QPointF icon, title;
  } const cases[] = {
      {ImagePosition::ImageLeft, {15, 7}, {54, 8}},  // Gh = nearest(44 / 3) = 15
      {ImagePosition::ImageRight, {69, 7}, {2, 8}},
      {ImagePosition::ImageBelow, {42, 14}, {30, 2}},  // Gv = nearest(0 / 3) = 0
      {ImagePosition::ImageAbove, {42, 0}, {30, 14}},
      {ImagePosition::NoImage, unchanged, {30, 8}},
      {ImagePosition::ImageOverlaps, unchanged, {30, 8}},
      {ImagePosition::ImageLeading, unchanged, {30, 8}},
  };
  for (const Case& c : cases) {
    const FlatButtonPlacement placement = flatButtonPlacement(c.position, bounds, icon, unchanged, title);
    EXPECT_EQ(placement.icon, c.icon) << int(c.position);
    EXPECT_EQ(placement.title, c.title) << int(c.position);
  }
  // Halves round away from zero: (31 - 16) / 2 = 7.5 gives 8.
  EXPECT_EQ(flatButtonPlacement(ImagePosition::ImageLeft, {100, 31}, icon, {}, title).icon.y(), 8);
}

TEST(FlatButtonLayout, TheLayersFollowTheTitleImageAndFrame) {
  ButtonFixture fixture;
  FlatButton* button = fixture.button;
  button->setImage(discImage());
  button->setImagePosition(ImagePosition::ImageLeft);
  // The text width depends on the font of the machine, so the expected frames are computed from
  // the button's own font instead of being written as numbers.
  const QSizeF title = QFontMetricsF(button->font()).size(Qt::TextSingleLine, QStringLiteral("Save"));
  const double gap = std::round((100 - (16 + title.width())) / 3);
  EXPECT_EQ(button->iconLayer().frame, QRectF(gap, 7, 16, 16));
  EXPECT_EQ(button->alternateIconLayer().frame, button->iconLayer().frame);
  EXPECT_EQ(button->titleLayer().frame,
            QRectF(QPointF(100 - title.width() - 6, std::round((30 - title.height()) / 2)), title));
  EXPECT_EQ(button->titleLayer().text, QStringLiteral("Save"));

  // Resizing alone must lay the title out again: it keeps its distance of 6 from the right edge,
  // which has moved by 60.
  button->resize(160, 30);
  EXPECT_EQ(button->titleLayer().frame.x(), 160 - title.width() - 6);
  EXPECT_EQ(button->containerLayer().frame, QRectF(0, 0, 100, 30));  // set once, at construction
}

TEST(FlatButtonState, AMomentaryClickShowsTheOnColoursWhilePressedAndActsOnceOnRelease) {
  ButtonFixture fixture;
  FlatButton* button = fixture.button;
  QSignalSpy actions(button, &QAbstractButton::clicked);
  QTest::mousePress(button, Qt::LeftButton, {}, QPoint(50, 15));
  // The fixture never calls setMomentary(), so this relies on a new button being momentary.
  EXPECT_TRUE(button->isOn());
  EXPECT_TRUE(button->isMouseDown());
  // onAnimationDuration is 0: the on colours are there at once.
  EXPECT_EQ(button->backingLayer().animation(kBackground), nullptr);
  EXPECT_EQ(button->backingLayer().presentedValue(kBackground), QColor(Qt::blue));
  EXPECT_EQ(actions.count(), 0);

  QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(50, 15));
  EXPECT_FALSE(button->isOn());
  EXPECT_FALSE(button->isMouseDown());
  EXPECT_EQ(actions.count(), 1);
  // The off colours fade in over 0.1 s, from the on colour.
  const QVariantAnimation* fade = button->backingLayer().animation(kBackground);
  ASSERT_NE(fade, nullptr);
  EXPECT_EQ(fade->duration(), 100);
  EXPECT_EQ(fade->startValue().value<QColor>(), QColor(Qt::blue));
  // The target colour is already white while the fade is still on its way from blue.
  EXPECT_EQ(button->backingLayer().value(kBackground), QColor(Qt::white));
  // The pointer is read again after the fade has ended, so the layer must not delete an animation
  // as soon as it stops.
  QTRY_COMPARE_WITH_TIMEOUT(fade->state(), QAbstractAnimation::Stopped, 2000);
  EXPECT_EQ(button->backingLayer().presentedValue(kBackground), QColor(Qt::white));
}

TEST(FlatButtonState, AToggleButtonSwitchesOnEachClick) {
  ButtonFixture fixture;
  fixture.button->setMomentary(false);
  QSignalSpy actions(fixture.button, &QAbstractButton::clicked);
  QTest::mouseClick(fixture.button, Qt::LeftButton, {}, QPoint(50, 15));
  EXPECT_TRUE(fixture.button->isOn());
  QTest::mouseClick(fixture.button, Qt::LeftButton, {}, QPoint(50, 15));
  EXPECT_FALSE(fixture.button->isOn());
  ASSERT_EQ(actions.count(), 2);
  // The argument of clicked is the state after the click: true for the first, false for the
  // second.
  EXPECT_TRUE(actions[0][0].toBool());
  EXPECT_FALSE(actions[1][0].toBool());
}

TEST(FlatButtonState, LeavingWhilePressedAbandonsThePress) {
  for (const bool momentary : {true, false}) {
    for (const bool comeBack : {false, true}) {
      // A fresh fixture for each of the four combinations makes every one start with a button that
      // is off.
      ButtonFixture fixture;
      FlatButton* button = fixture.button;
      button->setMomentary(momentary);
      QSignalSpy actions(button, &QAbstractButton::clicked);
      QTest::mousePress(button, Qt::LeftButton, {}, QPoint(50, 15));
      ASSERT_TRUE(button->isOn());
      QTest::mouseMove(button, fixture.outside());
      EXPECT_FALSE(button->isOn()) << momentary;
      EXPECT_FALSE(button->isMouseDown());
      QPoint release = fixture.outside();
      // Coming back with the press already abandoned must not revive it, so a release inside the
      // button counts no more than one outside.
      if (comeBack) {
        QTest::mouseMove(button, QPoint(60, 15));
        release = QPoint(60, 15);
      }
      QTest::mouseRelease(button, Qt::LeftButton, {}, release);
      EXPECT_FALSE(button->isOn()) << momentary << comeBack;
      EXPECT_EQ(actions.count(), 0) << momentary << comeBack;
    }
  }
}

TEST(FlatButtonState, ADisabledButtonIsFadedAndLetsClicksThrough) {
  QWidget window;
  window.resize(200, 100);
  // Both buttons live on the stack and are declared after the window, so they are destroyed first
  // and the window never tries to delete them as its children.
  QPushButton below(QStringLiteral("Below"), &window);
  below.setGeometry(20, 20, 100, 30);
  // Created after its sibling with the same geometry, so it lies on top and takes the click while
  // it is enabled.
  FlatButton button(&window);
  button.setGeometry(20, 20, 100, 30);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QSignalSpy belowClicks(&below, &QPushButton::clicked);
  QSignalSpy buttonClicks(&button, &QAbstractButton::clicked);

  // Sending the click to the window's handle lets Qt choose the widget under (70, 35), the middle
  // of both buttons. A click sent to a widget would skip that choice and could not show which
  // button is hit.
  QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(70, 35));  // hit-tested
  EXPECT_EQ(buttonClicks.count(), 1);
  EXPECT_EQ(belowClicks.count(), 0);

  button.setEnabled(false);
  EXPECT_DOUBLE_EQ(alphaValue(&button), 0.5);
  QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(70, 35));  // hit-tested
  EXPECT_EQ(belowClicks.count(), 1);
  EXPECT_EQ(buttonClicks.count(), 1);
  QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(50, 15));  // even sent to it directly
  EXPECT_FALSE(button.isOn());
  EXPECT_FALSE(button.isMouseDown());
  QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(50, 15));
  button.setEnabled(true);
  EXPECT_DOUBLE_EQ(alphaValue(&button), 1.0);
}

TEST(FlatButtonColours, SettingTheHeldColourAgainStartsNoAnimation) {
  FlatButton button;
  button.setButtonColor(Qt::yellow);  // from no colour at all: a fade
  ASSERT_NE(button.backingLayer().animation(kBackground), nullptr);
  // No events are processed between the two calls, so the first fade cannot have finished by
  // itself. The repeated colour ends it: the animation is gone and yellow remains as the value.
  button.setButtonColor(Qt::yellow);
  EXPECT_EQ(button.backingLayer().animation(kBackground), nullptr);
  EXPECT_EQ(button.backingLayer().value(kBackground), QColor(Qt::yellow));
}

TEST(FlatButtonColours, TheAlternateIconReplacesTheIconWhenOn) {
  FlatButton button;
  button.setOffAnimationDuration(0);
  button.setImage(discImage());
  button.setIconColor(Qt::gray);
  EXPECT_EQ(button.iconLayer().value(kBackground), QColor(Qt::gray));
  button.setOn(true);
  EXPECT_EQ(button.iconLayer().value(kBackground), QColor(Qt::black));  // activeIconColor

  // With a second image the two icon layers take turns. When on, the icon layer is cleared and the
  // alternate one is red; when off, the icon layer is gray again and the alternate one is cleared.
  // Without a second image, the icon layer itself took the active colour above.
  button.setAlternateImage(discImage());
  button.setActiveIconColor(Qt::red);
  EXPECT_EQ(button.iconLayer().value(kBackground), kClear);
  EXPECT_EQ(button.alternateIconLayer().value(kBackground), QColor(Qt::red));
  button.setOn(false);
  EXPECT_EQ(button.iconLayer().value(kBackground), QColor(Qt::gray));
  EXPECT_EQ(button.alternateIconLayer().value(kBackground), kClear);
}

TEST(FlatButtonColours, TheGlowNeedsARadiusAndAnOpacity) {
  struct Case {
    double radius;
    float opacity;
    QColor shadowWhenOn;
  } const cases[] = {
      {0, 0.8f, kClear},
      {6, 0, kClear},
      {6, 0.8f, QColor(Qt::green)},
  };
  for (const Case& c : cases) {
    FlatButton button;
    // The glow has no colour setter here; the shadow takes the active icon colour, so green shows
    // where it came from.
    button.setActiveIconColor(Qt::green);
    button.setGlowRadius(c.radius);
    button.setGlowOpacity(c.opacity);
    button.setOn(true);
    EXPECT_EQ(button.containerLayer().value(kShadow), c.shadowWhenOn) << c.radius << " " << c.opacity;
    // The radius reaches the layer even when the glow is off for lack of opacity; it is the clear
    // colour that hides it.
    EXPECT_EQ(button.containerLayer().shadowRadius, c.radius);
  }
}

TEST(FlatButtonColours, PropertiesAreSetByName) {
  FlatButton button;
  // QObject::setProperty() returns true only for a property declared with Q_PROPERTY. A misspelt
  // name would become a dynamic property and return false, so the result is checked as well as the
  // effect.
  EXPECT_TRUE(button.setProperty("momentary", false));
  EXPECT_TRUE(button.setProperty("cornerRadius", 9.0));
  EXPECT_TRUE(button.setProperty("activeTextColor", QColor(Qt::red)));
  EXPECT_TRUE(button.setProperty("title", QStringLiteral("Scan")));
  EXPECT_TRUE(button.setProperty("imagePosition", 2));
  EXPECT_EQ(button.imagePosition(), ImagePosition::ImageLeft);
  // 42 matches no image position, and the button falls back to NoImage instead of keeping the
  // ImageLeft set before.
  button.setProperty("imagePosition", 42);
  EXPECT_EQ(button.imagePosition(), ImagePosition::NoImage);
  EXPECT_FALSE(button.momentary());
  EXPECT_EQ(button.backingLayer().cornerRadius, 9.0);
  EXPECT_EQ(button.activeTextColor(), QColor(Qt::red));
  EXPECT_EQ(button.titleLayer().text, QStringLiteral("Scan"));
  EXPECT_DOUBLE_EQ(button.offAnimationDuration(), 0.1);
}

TEST(FlatButtonScreenshot, OffOnAndGlowingButtons) {
  QWidget window;
  window.setAutoFillBackground(true);
  QPalette dark = window.palette();
  dark.setColor(QPalette::Window, QColor(0x30, 0x30, 0x34));
  window.setPalette(dark);
  auto* layout = new QHBoxLayout(&window);
  QList<FlatButton*> buttons;
  for (int index = 0; index < 3; ++index) {
    auto* button = new FlatButton(&window);
    button->setMinimumSize(110, 34);
    button->setTitle(QStringList{QStringLiteral("Off"), QStringLiteral("On"), QStringLiteral("Glow")}[index]);
    button->setImage(discImage());
    button->setImagePosition(ImagePosition::ImageLeft);
    // Turning on takes effect at once, so only fades to the off colours have to be waited for
    // before the grab.
    button->setOnAnimationDuration(0);
    button->setButtonColor(QColor(0x44, 0x44, 0x4a));
    button->setActiveButtonColor(QColor(0x2d, 0x6c, 0xdf));
    button->setIconColor(Qt::lightGray);
    button->setActiveIconColor(Qt::white);
    button->setTextColor(Qt::lightGray);
    button->setActiveTextColor(Qt::white);
    layout->addWidget(button);
    buttons << button;
  }
  buttons[2]->setGlowRadius(8);
  buttons[2]->setGlowOpacity(0.9f);
  buttons[1]->setOn(true);
  buttons[2]->setOn(true);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // Off fades last 0.1 s by default, so 150 ms is enough for them to end; a grab taken earlier
  // could catch a blended colour and fail the exact comparisons below.
  QTest::qWait(150);  // the fades of the first colours
  const QImage shot = window.grab().toImage();
  EXPECT_TRUE(shot.save(testing::artifactPath(QStringLiteral("flat_buttons.png"))));
  // The on button's middle shows its active colour, the off button's its own.
  const auto pixelAt = [&](const FlatButton* button, QPoint point) {
    // The grabbed image is measured in device pixels, so at a ratio of 2 the point (10, 10) of the
    // window is pixel (20, 20).
    return QColor(shot.pixel(button->mapTo(&window, point) * shot.devicePixelRatio()));
  };
  // Three pixels from the top edge is above the vertically centred icon, which starts at about (34
  // - 16) / 2 = 9 in a button of the minimum height, so only the background is sampled.
  EXPECT_EQ(pixelAt(buttons[1], QPoint(3, 3)), QColor(0x2d, 0x6c, 0xdf));
  EXPECT_EQ(pixelAt(buttons[0], QPoint(3, 3)), QColor(0x44, 0x44, 0x4a));
}

}  // namespace
}  // namespace qd
