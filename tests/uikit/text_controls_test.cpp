/*
 * Checks the smaller text and button controls: fields that normalise their text, labels that let
 * clicks through, pop-ups with separators, buttons that open a menu, and image views in table
 * rows. The field tests depend on real focus changes, so their fixture waits for an active window.
 * A field's path is typing, then Tab or Return, then the value transformer, then the delegate and
 * signals, which see the finished text. Tests of open menus look at the state from a timer that
 * also closes the menu, because the simulated click returns only afterwards.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "uikit/vx_buttons.h"
#include "uikit/vx_image_view.h"
#include "uikit/vx_label.h"
#include "uikit/vx_pop_up_button.h"
#include "uikit/vx_text_field.h"
#include "uikit/vx_text_view.h"

namespace qd {
namespace {

// A shown, active window with two fields, one above the other.
struct FieldsFixture {
  FieldsFixture() {
    auto* layout = new QVBoxLayout(&window);
    field = new VXTextField(&window);
    other = new VXTextField(&window);
    layout->addWidget(field);
    layout->addWidget(other);
    window.show();
    window.activateWindow();
    // Focus events reach widgets only in an active window; merely showing it would not be enough.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  // Types into the field and moves the focus on, which ends its editing.
  QString typeAndLeave(const QString& typed) {
    // The focus goes to the other field first so that the next line is a real change, even if the
    // field already had it.
    other->setFocus();
    field->setFocus();
    field->clear();
    QTest::keyClicks(field, typed);
    QTest::keyClick(field, Qt::Key_Tab);
    // Read after the focus has moved, so this is the display form and not what was typed.
    return field->text();
  }

  QWidget window;
  VXTextField* field;
  VXTextField* other;
};

class RecordingFieldDelegate : public VXTextFieldDelegate {
 public:
  void textFieldWillBecomeFirstResponder(QWidget*) override { calls << QStringLiteral("will become"); }
  void textFieldDidBecomeFirstResponder(QWidget*) override { calls << QStringLiteral("did become"); }
  void textFieldWillResignFirstResponder(QWidget* field) override {
    // Recording the text at this moment shows whether it was transformed before the call. The cast
    // holds because these tests attach the delegate to VXTextField objects only.
    calls << QStringLiteral("will resign ") + static_cast<VXTextField*>(field)->text();
  }
  void textFieldDidResignFirstResponder(QWidget*) override { calls << QStringLiteral("did resign"); }

  QStringList calls;
};

TEST(VXTextField, EndingTheEditingShowsTheTransformersDisplayForm) {
  // The grouping and decimal signs of the display form follow the default locale, so it is fixed
  // for the test and put back at the end.
  const QLocale previous;
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  // Input is read leniently and shown strictly. In "-1.234,5 EUR" the comma is the decimal sign,
  // the full stop groups thousands and the currency is dropped, giving "-1,234.50". An IBAN loses
  // its spaces and gets capitals. Text that can't be read, such as "abc" as an amount, leaves the
  // field empty, but a transformer without a way back leaves it as typed.
  struct Case {
    const char* transformer;  // nullptr: none
    const char* typed;
    const char* shown;
  } const cases[] = {
      {"VXAmountTransformer", "1234,5", "1,234.50"},
      {"VXAmountTransformer", "-1.234,5 EUR", "-1,234.50"},
      {"VXAmountTransformer", "abc", ""},
      {"VXPercentTransformer", "19 %", "19.00%"},
      {"VXIBANTransformer", "de89 3704 0044 0532 0130 00", "DE89370400440532013000"},
      {"VXIBANTransformer", "DE00 1234", ""},
      {"VXUppercaseTransformer", "abc", "abc"},  // reads nothing back: the text stays
      {nullptr, "1234,5", "1234,5"},
  };
  for (const Case& c : cases) {
    FieldsFixture fixture;
    if (c.transformer) fixture.field->setProperty("valueTransformer", QString::fromUtf8(c.transformer));
    EXPECT_EQ(fixture.typeAndLeave(QString::fromUtf8(c.typed)), QString::fromUtf8(c.shown))
        << (c.transformer ? c.transformer : "none") << " " << c.typed;
    // Leaving the field moves the focus on by one, even when its text was emptied as unreadable.
    EXPECT_EQ(fixture.window.focusWidget(), fixture.other);
  }
  QLocale::setDefault(previous);
}

TEST(VXTextField, ReturnNormalisesTheTextBeforeTheFieldsAction) {
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  FieldsFixture fixture;
  fixture.field->setProperty("valueTransformer", QStringLiteral("VXDecimalTransformer"));
  QString seenByAction;
  // The slot copies the text when the signal arrives, so it fails if the field is normalised only
  // after its action has run. The apostrophe in the typed number is read as a grouping sign.
  QObject::connect(fixture.field, &QLineEdit::returnPressed, [&] { seenByAction = fixture.field->text(); });
  fixture.field->setFocus();
  QTest::keyClicks(fixture.field, QStringLiteral("1'234.5"));
  QTest::keyClick(fixture.field, Qt::Key_Return);
  EXPECT_EQ(seenByAction, QStringLiteral("1,234.50"));
  QLocale::setDefault(QLocale::system());
}

TEST(VXTextField, TheDelegateHearsOfTheFocusAroundTheEditing) {
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  FieldsFixture fixture;
  fixture.other->setFocus();  // activating the window focused the first field
  RecordingFieldDelegate delegate;
  // Attached after the focus has left the field; otherwise the calls caused by activating the
  // window would be in the list too.
  fixture.field->setResponderDelegate(&delegate);
  fixture.field->setProperty("valueTransformer", QStringLiteral("VXAmountTransformer"));
  QSignalSpy ended(fixture.field, &VXTextField::didEndEditing);
  fixture.typeAndLeave(QStringLiteral("7"));
  // The delegate is told of the resignation with the text already in its display form.
  EXPECT_EQ(delegate.calls, QStringList({QStringLiteral("will become"), QStringLiteral("did become"),
                                         QStringLiteral("will resign 7.00"), QStringLiteral("did resign")}));
  // One editing session gives one signal, and it carries the display form, not the typed "7".
  ASSERT_EQ(ended.count(), 1);
  EXPECT_EQ(ended[0][0].toString(), QStringLiteral("7.00"));
  QLocale::setDefault(QLocale::system());
}

TEST(VXTextField, TheDelegateHearsOfARefusedFocusToo) {
  FieldsFixture fixture;
  RecordingFieldDelegate delegate;
  fixture.field->setResponderDelegate(&delegate);
  EXPECT_TRUE(fixture.field->becomeFirstResponder());
  EXPECT_EQ(delegate.calls, QStringList({QStringLiteral("will become"), QStringLiteral("did become")}));
  fixture.other->setFocus();
  // Moving the focus away has added the resign calls, which would mix with those of the next
  // attempt.
  delegate.calls.clear();
  fixture.field->setEnabled(false);
  // A disabled field can't take the focus, and the return value says so, but the delegate still
  // gets both calls. Code in textFieldDidBecomeFirstResponder() can't take the call as proof that
  // the field has the focus.
  EXPECT_FALSE(fixture.field->becomeFirstResponder());
  EXPECT_EQ(delegate.calls, QStringList({QStringLiteral("will become"), QStringLiteral("did become")}));
}

TEST(VXTextEditorField, ReturnStartsANewLine) {
  VXTextEditorField editor;
  editor.show();
  editor.setFocus();
  QTest::keyClicks(&editor, QStringLiteral("Line one"));
  // Return becomes part of the text here, where a single-line VXTextField takes it as the end of
  // the input.
  QTest::keyClick(&editor, Qt::Key_Return);
  QTest::keyClicks(&editor, QStringLiteral("two"));
  EXPECT_EQ(editor.toPlainText(), QStringLiteral("Line one\ntwo"));
}

TEST(VXLabel, ClicksGoThroughToTheButtonBelow) {
  QWidget window;
  window.resize(200, 80);
  QPushButton button(QStringLiteral("Press"), &window);
  button.setGeometry(10, 10, 150, 40);
  // Created after the button with the same geometry, so it lies on top and would catch the click
  // if it took mouse events.
  VXLabel label(QStringLiteral("Caption over the button"), &window);
  label.setGeometry(10, 10, 150, 40);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QSignalSpy presses(&button, &QPushButton::clicked);
  // Sent to the window and not to a widget, because Qt then works out itself which widget is hit.
  // Clicking the button directly would succeed even with a label that blocks it.
  QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(60, 30));  // hit-tested
  EXPECT_EQ(presses.count(), 1);
}

TEST(VXLabel, TheRaisedKeysRaiseOnlyWhenTrue) {
  // Three spellings lead to the same style, and text values count as booleans: "YES" raises, "no"
  // does not. A key that is present but false leaves the label normal.
  struct Case {
    const char* key;
    QVariant value;
    VXLabel::BackgroundStyle style;
  } const cases[] = {
      {"raised", true, VXLabel::kRaised},
      {"shadow", QStringLiteral("YES"), VXLabel::kRaised},
      {"Shadow", QStringLiteral("no"), VXLabel::kNormal},
      {"raised", false, VXLabel::kNormal},
  };
  for (const Case& c : cases) {
    VXLabel label;
    label.setProperty(c.key, c.value);
    EXPECT_EQ(label.backgroundStyle(), c.style) << c.key;
  }
}

TEST(VXPopUpButton, ThreeHyphensBecomeASeparatorInPlace) {
  VXPopUpButton popUp;
  popUp.addItems({QStringLiteral("Receipts"), QStringLiteral("---"), QStringLiteral("Invoices"),
                  QStringLiteral("--"), QStringLiteral("---")});
  popUp.show();
  // The rows are checked once the pop-up has been opened. Each "---" is replaced where it stands,
  // also at the end, so the count stays 5 and the indexes of later items don't shift; two hyphens
  // remain ordinary text.
  popUp.showPopup();
  ASSERT_EQ(popUp.count(), 5);
  EXPECT_EQ(popUp.itemText(0), QStringLiteral("Receipts"));
  EXPECT_TRUE(VXPopUpButton::isSeparator(&popUp, 1));
  EXPECT_EQ(popUp.itemText(2), QStringLiteral("Invoices"));
  EXPECT_FALSE(VXPopUpButton::isSeparator(&popUp, 3));
  EXPECT_EQ(popUp.itemText(3), QStringLiteral("--"));
  EXPECT_TRUE(VXPopUpButton::isSeparator(&popUp, 4));
  popUp.hidePopup();
  EXPECT_EQ(popUp.focusPolicy(), Qt::StrongFocus);
}

// A window with the camera-import offer of the library window.
class OfferingWindow : public QWidget {
  Q_OBJECT
  Q_PROPERTY(bool allowContinuity MEMBER allowContinuity)

 public:
  // Declared as a Qt property so that a button can change it by name, without knowing this class.
  bool allowContinuity = false;
};

TEST(VXMenuBaseButton, PressingPopsTheMenuUpBelowTheButton) {
  OfferingWindow window;
  // Starts as true so that the final check can show the button switching it off.
  window.allowContinuity = true;
  window.resize(200, 100);
  VXMenuButton button(&window);
  button.setGeometry(10, 10, 80, 24);
  QMenu menu;
  menu.addAction(QStringLiteral("Import"));
  button.setPopUpMenu(&menu);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QPoint shownAt;
  bool downWhileOpen = false;
  // Runs once the menu's own event loop has started, during the simulated click. Position and
  // pressed state exist only while the menu is open, so they are saved for the checks below.
  QTimer::singleShot(0, &menu, [&] {
    shownAt = menu.geometry().topLeft();
    downWhileOpen = button.isDown();
    menu.close();
  });
  QSignalSpy clicks(&button, &QPushButton::clicked);
  QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(5, 5));
  // The menu hangs from the button's lower left corner, kMenuGap below its height of 24, and not
  // from the clicked point (5, 5).
  EXPECT_EQ(shownAt, button.mapToGlobal(QPoint(0, 24 + VXMenuBaseButton::kMenuGap)));
  EXPECT_TRUE(downWhileOpen);
  EXPECT_FALSE(button.isDown());
  // Opening the menu takes the place of the click, so a slot connected to clicked() does not run
  // as well.
  EXPECT_EQ(clicks.count(), 0);
  EXPECT_FALSE(window.allowContinuity);  // switched off before the menu opened
}

TEST(VXMenuBaseButton, WithoutAMenuOrWhenDisabledItIsAPlainButton) {
  QWidget window;
  VXMenuBaseButton button(&window);
  button.resize(80, 24);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QSignalSpy clicks(&button, &QPushButton::clicked);
  // Without a menu the press behaves as on any push button and emits clicked().
  QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(clicks.count(), 1);

  QMenu menu;
  QSignalSpy opened(&menu, &QMenu::aboutToShow);
  button.setPopUpMenu(&menu);
  button.setEnabled(false);
  // Disabled, the button neither opens its menu nor emits a click, so the count stays at the 1
  // from above.
  QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(opened.count(), 0);
  EXPECT_EQ(clicks.count(), 1);
}

// The counterpart of VXMenuButton: this button switches the window's offer on before its menu
// opens and off again once it has closed. The flag has to be read from inside the menu's event
// loop, as it is false both before and after.
TEST(VXMenuContinuityButton, OffersCameraImportWhileTheMenuIsOpen) {
  OfferingWindow window;
  VXMenuContinuityButton button(&window);
  button.resize(80, 24);
  QMenu menu;
  menu.addAction(QStringLiteral("Import"));
  button.setPopUpMenu(&menu);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  bool offeredWhileOpen = false;
  QTimer::singleShot(0, &menu, [&] {
    offeredWhileOpen = window.allowContinuity;
    menu.close();
  });
  QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(offeredWhileOpen);
  EXPECT_FALSE(window.allowContinuity);
}

TEST(VXTextView, TabMovesTheFocusInsteadOfTyping) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* notes = new VXTextView(&window);
  auto* next = new VXTextField(&window);
  layout->addWidget(notes);
  layout->addWidget(next);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  notes->setFocus();
  QTest::keyClicks(notes, QStringLiteral("Paid"));
  QTest::keyClick(notes, Qt::Key_Tab);
  // The text view must not have taken the Tab as a character.
  EXPECT_EQ(notes->toPlainText(), QStringLiteral("Paid"));
  EXPECT_EQ(window.focusWidget(), next);
  // Shift and Tab lead back, so the text view can be left and reached by keyboard in both
  // directions.
  QTest::keyClick(next, Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(window.focusWidget(), notes);
  // setProperty() returns true only for a property the class declares; for an undeclared name it
  // would store a dynamic one and return false.
  EXPECT_TRUE(notes->setProperty("tag", 7));
  EXPECT_EQ(notes->tag(), 7);
}

TEST(VXImageView, HighlightedRowsOfAnItemViewShowTheImageWhite) {
  QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::darkBlue);
  QTableView table;
  QStandardItemModel model(1, 1);
  table.setModel(&model);
  auto* inRow = new VXImageView;
  inRow->setImage(image);
  // Placing the widget in a cell makes it a descendant of the table, which also takes ownership.
  // This is what sets it apart from the free-standing view.
  table.setIndexWidget(model.index(0, 0), inRow);
  VXImageView alone;
  alone.setImage(image);

  EXPECT_EQ(inRow->shownImage().pixelColor(4, 4), QColor(Qt::darkBlue));
  // Both views get the same style, but only the one in the table turns its image white. The other
  // keeps its dark blue, so the style alone is not enough.
  inRow->setBackgroundStyle(VXImageView::kEmphasized);
  alone.setBackgroundStyle(VXImageView::kEmphasized);
  EXPECT_EQ(inRow->shownImage().pixelColor(4, 4), QColor(Qt::white));
  EXPECT_EQ(alone.shownImage().pixelColor(4, 4), QColor(Qt::darkBlue));
  EXPECT_FALSE(alone.acceptDrops());
}

}  // namespace
}  // namespace qd

#include "text_controls_test.moc"
