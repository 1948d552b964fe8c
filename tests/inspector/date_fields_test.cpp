/*
 * Drives the date and IBAN fields with real key presses and checks what reaches the bound
 * document. Arrow keys change the date in the document, and the field then shows the new value.
 * IBAN text is written when editing ends, provided it passes the check or is empty; refused text
 * stays in the field, which keeps the focus. The fields sit in a PanelWindow because focus and the
 * end of editing need a window.
 */
#include "inspector_fixture.h"
#include "panel_window.h"

#include "inspector/binding/record_binding.h"
#include "inspector/fields/vx_date_text_field.h"
#include "inspector/fields/vx_iban_fields.h"
#include "inspector/panels/vx_info_date.h"

#include <QLineEdit>

namespace qd::testing {
namespace {

QDateTime day(int year, int month, int dayOfMonth) { return QDate(year, month, dayOfMonth).startOfDay(); }

class DateFieldsTest : public InspectorFixture {
 protected:
  PanelWindow window_;
};

TEST_F(DateFieldsTest, ArrowKeysStepTheBoundDate) {
  struct Step {
    QDateTime from;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QDateTime to;
  };
  // Plain arrows step by a day, Ctrl by a year and Alt by a month. Where the target month is
  // shorter, the day is cut to its last one: 31 January plus a month is 29 February 2024, and 29
  // February 2024 plus a year is 28 February 2025.
  const Step steps[] = {
      {day(2024, 1, 31), Qt::Key_Up, Qt::NoModifier, day(2024, 2, 1)},
      {day(2024, 3, 1), Qt::Key_Down, Qt::NoModifier, day(2024, 2, 29)},
      {day(2024, 2, 29), Qt::Key_Up, Qt::ControlModifier, day(2025, 2, 28)},
      {day(2024, 2, 29), Qt::Key_Down, Qt::ControlModifier, day(2023, 2, 28)},
      {day(2024, 1, 31), Qt::Key_Up, Qt::AltModifier, day(2024, 2, 29)},
      {day(2024, 3, 31), Qt::Key_Down, Qt::AltModifier, day(2024, 2, 29)},
  };
  const auto document = makeDocument(QStringLiteral("Dated"));
  VXInfoDate panel;
  window_.host(panel.view());
  panel.setDocument(document);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.from.toString(Qt::ISODate).toStdString() + " key " + std::to_string(step.key) + " mod " +
                 std::to_string(step.modifiers.toInt()));
    // Set anew for each row, so no row builds on the result of the one before.
    document->setValue(QStringLiteral("date"), step.from);
    moc().save();
    panel.dateTextField()->setFocus();
    QTest::keyClick(panel.dateTextField(), step.key, step.modifiers);
    EXPECT_EQ(document->primitiveValue(QStringLiteral("date")), Value(step.to));
  }

  // An empty date steps to now.
  document->setValue(QStringLiteral("date"), Value());
  moc().save();
  const QDateTime before = QDateTime::currentDateTime();
  QTest::keyClick(panel.dateTextField(), Qt::Key_Up);
  const QDateTime stepped = document->primitiveValue(QStringLiteral("date")).toDate();
  // One second of slack lets a stepped date without milliseconds pass, since "before" has them.
  EXPECT_GE(stepped, before.addSecs(-1));
  EXPECT_LE(stepped, QDateTime::currentDateTime());
  // Unbinds the document while both it and the panel still exist.
  panel.setDocument(nullptr);
}

TEST_F(DateFieldsTest, TheFieldShowsTheSteppedDateAndKeepsItsKeys) {
  const auto document = makeDocument(QStringLiteral("Dated"));
  document->setValue(QStringLiteral("date"), day(2024, 12, 31));
  moc().save();
  VXInfoDate panel;
  window_.host(panel.view());
  panel.setDocument(document);
  const QString before = panel.dateTextField()->text();
  panel.dateTextField()->setFocus();
  QTest::keyClick(panel.dateTextField(), Qt::Key_Up);
  // The key press changes the document; the field's text is compared after the pending changes
  // have been delivered.
  moc().processPendingChanges();
  EXPECT_NE(panel.dateTextField()->text(), before);
  EXPECT_EQ(document->primitiveValue(QStringLiteral("date")), Value(day(2025, 1, 1)));
  // Refreshing the text must not end the editing, or the next arrow key would no longer reach the
  // field.
  EXPECT_TRUE(panel.dateTextField()->hasFocus());
  panel.setDocument(nullptr);
}

TEST_F(DateFieldsTest, AFieldWithoutBindingStepsNothing) {
  VXDateTextField field;
  window_.host(&field);
  field.setText(QStringLiteral("x"));
  // There is no binding to take a date from, so the call has to leave the text as it is.
  field.addingDays(1, 0, 0);
  EXPECT_EQ(field.text(), QStringLiteral("x"));
}

TEST_F(DateFieldsTest, IbanFieldsAcceptValidAndEmptyValuesOnly) {
  const auto document = makeDocument(QStringLiteral("Payee"));
  VXIBANTextField field;
  field.setObjectName(QStringLiteral("ibanField"));
  window_.host(&field);
  // The key path names the iban field of the document that is set on the binding.
  auto* binding = new RecordBinding(&field, QStringLiteral("representedObject.iban"));
  binding->setDocument(document);
  field.setPlaceholderText(QStringLiteral("IBAN"));

  typeInto(&field, QStringLiteral("DE89 3704 0044 0532 0130 00"));
  // The placeholder in place when editing began is expected back once it ends, whatever was set in
  // between.
  field.setPlaceholderText(QStringLiteral("changed while editing"));
  window_.endEditing();
  // The spaces are stored as typed: the check accepts them but does not strip them from the value.
  EXPECT_EQ(document->primitiveValue(QStringLiteral("iban")), Value("DE89 3704 0044 0532 0130 00"));
  EXPECT_EQ(field.placeholderText(), QStringLiteral("IBAN"));

  // The last digit changed fails the check: nothing is written and the field keeps the focus.
  typeInto(&field, QStringLiteral("DE89 3704 0044 0532 0130 01"));
  window_.endEditing();
  EXPECT_EQ(document->primitiveValue(QStringLiteral("iban")), Value("DE89 3704 0044 0532 0130 00"));
  // The focus may come back only after the event loop has run, hence the wait.
  EXPECT_TRUE(QTest::qWaitFor([&] { return field.hasFocus(); }));
  // Switching the document while refused text is still in the field must not write it, so the last
  // valid IBAN stays.
  binding->setDocument(nullptr);
  EXPECT_EQ(document->primitiveValue(QStringLiteral("iban")), Value("DE89 3704 0044 0532 0130 00"))
      << "a switch writes no refused value";
  binding->setDocument(document);

  typeInto(&field, QString());
  window_.endEditing();
  // Empty text clears the field in the document, so it reads as missing rather than as an empty
  // string.
  EXPECT_TRUE(document->primitiveValue(QStringLiteral("iban")).isMissing());
  EXPECT_FALSE(field.hasFocus());
  binding->setDocument(nullptr);
}

TEST_F(DateFieldsTest, IbanComboBoxRefusesWhatTheFieldRefuses) {
  VXIBANComboBox box;
  window_.host(&box);
  box.lineEdit()->setPlaceholderText(QStringLiteral("IBAN"));
  typeInto(&box, QStringLiteral("DE89370400440532013001"));
  // Same digits as the valid number below except for the last one, so only the check digits can
  // tell them apart.
  EXPECT_FALSE(box.lineEdit()->hasAcceptableInput());
  typeInto(&box, QStringLiteral("DE89370400440532013000"));
  EXPECT_TRUE(box.lineEdit()->hasAcceptableInput());
  box.lineEdit()->setPlaceholderText(QStringLiteral("other"));
  window_.endEditing();
  EXPECT_EQ(box.lineEdit()->placeholderText(), QStringLiteral("IBAN"));
  typeInto(&box, QString());
  EXPECT_TRUE(box.lineEdit()->hasAcceptableInput());
}

}  // namespace
}  // namespace qd::testing
