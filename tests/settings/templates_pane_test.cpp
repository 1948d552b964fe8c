/*
 * Drives the export pane and the reference pane against a real library in a temporary folder.
 * Tests write template texts or the counter into the library's settings record, let the main
 * context report the change and read the pane's fields, or they reset or type in the pane and read
 * the record. Changes wait in the context until processPendingChanges() runs, so it comes between
 * a write and a look at a field. The two screenshot tests save a picture of each view to the
 * artifacts folder.
 */
#include <gtest/gtest.h>

#include "settings_library_fixture.h"

#include "model/tokens/ledra_data.h"
#include "model/tokens/standard_tokens.h"
#include "settings/templates/vx_settings_export.h"
#include "settings/templates/vx_settings_reference.h"
#include "settings/tokens/vx_token_settings_field.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace qd {
namespace {

// Literal text between the tokens is skipped: "Invoice " followed by a Reference token gives just
// "Reference". A test that cares about separators has to look at the template itself.
QStringList chipTitles(const VXTokenSettingsField& field) {
  QStringList titles;
  for (const TemplateElement& element : field.templateValue()) {
    if (const TokenPtr* token = std::get_if<TokenPtr>(&element)) titles.append((*token)->title());
  }
  return titles;
}

void saveScreenshot(QWidget& widget, const QString& name) {
  const QString folder = QStringLiteral(QUILLDESK_ARTIFACTS);
  // A failed ASSERT returns from this helper alone, which is why it must be void; the calling test
  // goes on.
  ASSERT_TRUE(QDir().mkpath(folder));
  EXPECT_TRUE(widget.grab().save(folder + QLatin1Char('/') + name));
}

class TemplatesPaneTest : public testing::SettingsLibraryTest {
 protected:
  void SetUp() override {
    // The library has to be open first, because settings() reads the record through its context.
    SettingsLibraryTest::SetUp();
    for (const QString& key : templateSettingKeys()) settings()->setValue(key, defaultTemplateText(key));
  }
};

TEST_F(TemplatesPaneTest, PaletteShowsThirteenTokensInOrderSeparatedByBlanks) {
  VXSettingsExport pane;
  pane.view();
  const Template palette = pane.tokenTemplateField()->templateValue();
  // Thirteen tokens with twelve blanks between them make 25 elements, so the blanks sit at the odd
  // indexes.
  ASSERT_EQ(palette.size(), 25u);
  for (size_t i = 1; i < palette.size(); i += 2) EXPECT_EQ(std::get<QString>(palette[i]), QStringLiteral(" "));
  EXPECT_EQ(chipTitles(*pane.tokenTemplateField()),
            (QStringList{QStringLiteral("Reference"), QStringLiteral("Title"), QStringLiteral("Date"),
                         QStringLiteral("Amount"), QStringLiteral("Net"), QStringLiteral("Tax"),
                         QStringLiteral("Currency"), QStringLiteral("Contact"), QStringLiteral("Category"),
                         QStringLiteral("Tags"), QStringLiteral("Notes"), QStringLiteral("Payment Date"),
                         QStringLiteral("Unique ID")}));
}

TEST_F(TemplatesPaneTest, FieldsShowTheStoredTemplatesWithTheirSamples) {
  VXSettingsExport pane;
  pane.view();
  EXPECT_EQ(chipTitles(*pane.fieldForKey(QStringLiteral("sTemplateExport"))),
            (QStringList{QStringLiteral("Category"), QStringLiteral("Date"), QStringLiteral("Contact"),
                         QStringLiteral("Unique ID")}));
  EXPECT_FALSE(pane.sampleForKey(QStringLiteral("sTemplatePDFBottomLeft"))->text().isEmpty());

  // "zz!" cannot be read as a template. The field and its sample must then go empty rather than
  // keep showing the former default.
  settings()->setValue(QStringLiteral("sTemplatePDFTopLeft"), QStringLiteral("zz!"));
  moc().processPendingChanges();
  EXPECT_TRUE(pane.fieldForKey(QStringLiteral("sTemplatePDFTopLeft"))->templateValue().empty());
  EXPECT_TRUE(pane.sampleForKey(QStringLiteral("sTemplatePDFTopLeft"))->text().isEmpty());
}

TEST_F(TemplatesPaneTest, ASyncedTemplateRedrawsTheFieldAndNothingIsWrittenBack) {
  VXSettingsExport pane;
  pane.view();
  VXTokenSettingsField* field = pane.fieldForKey(QStringLiteral("sTemplateBankReason"));
  const QString synced = serializeTemplate({QStringLiteral("Invoice "), makeStandardToken(QStringLiteral("Reference"))});
  // Redraw and commit both happen inside the counted work. If the field stored the synced text
  // again, that would be a change not marked as sync and the count would rise above 0.
  const int local = countLocalChanges([&] {
    writeAsSync(QStringLiteral("sTemplateBankReason"), synced);
    moc().processPendingChanges();
    EXPECT_EQ(chipTitles(*field), QStringList{QStringLiteral("Reference")});
    field->commitToBinding();  // as when the field loses focus
  });
  EXPECT_EQ(local, 0);
  EXPECT_EQ(settings()->value(QStringLiteral("sTemplateBankReason")).toString(), synced);
}

TEST_F(TemplatesPaneTest, ResetsStoreTheDefaults) {
  VXSettingsExport pane;
  pane.view();
  // An empty template is valid, unlike "zz!", and also shows an empty field.
  settings()->setValue(QStringLiteral("sTemplateExport"), serializeTemplate({}));
  moc().processPendingChanges();
  EXPECT_TRUE(pane.fieldForKey(QStringLiteral("sTemplateExport"))->templateValue().empty());

  pane.doResetFileTemplate();
  moc().processPendingChanges();
  // The default holds the four tokens listed in the test of the stored templates, plus three
  // pieces of literal text.
  EXPECT_EQ(pane.fieldForKey(QStringLiteral("sTemplateExport"))->templateValue().size(), 7u);

  // Each row pairs a reset with the key it must write and the title of the single token expected
  // there. The lambdas hold the pane by reference, so it has to outlive the table.
  const std::vector<std::pair<std::function<void()>, std::pair<QString, QString>>> resets = {
      {[&] { pane.doResetTopLeftCorner(); }, {QStringLiteral("sTemplatePDFTopLeft"), QStringLiteral("Reference")}},
      {[&] { pane.doResetBottomLeftCorner(); }, {QStringLiteral("sTemplatePDFBottomLeft"), QStringLiteral("Title")}},
      {[&] { pane.doResetReason(); }, {QStringLiteral("sTemplateBankReason"), QStringLiteral("Title")}},
      {[&] { pane.doResetTopRightCorner(); }, {QStringLiteral("sTemplatePDFTopRight"), QStringLiteral("Date")}},
      {[&] { pane.doResetBottomRightCorner(); }, {QStringLiteral("sTemplatePDFBottomRight"), QStringLiteral("Amount")}},
  };
  for (const auto& [reset, expected] : resets) {
    // The fixture has already stored the defaults, so without this unreadable text a reset that
    // did nothing would pass.
    settings()->setValue(expected.first, QStringLiteral("zz!"));
    reset();
    const std::optional<Template> stored = unserializeTemplate(settings()->value(expected.first).toString());
    ASSERT_TRUE(stored.has_value()) << expected.first.toStdString();
    ASSERT_EQ(stored->size(), 1u);
    EXPECT_EQ(std::get<TokenPtr>((*stored)[0])->title(), expected.second);
  }
}

TEST_F(TemplatesPaneTest, WithoutALibraryResetsChangeNothing) {
  // The source is cleared before the pane is made, as the pane takes its library then. The fixture
  // still holds the library open, so settings() can show that the record was left alone.
  setCurrentLibrarySource(nullptr);
  VXSettingsExport pane;
  pane.view();
  settings()->setValue(QStringLiteral("sTemplatePDFTopLeft"), QStringLiteral("zz!"));
  pane.doResetTopLeftCorner();
  EXPECT_EQ(settings()->value(QStringLiteral("sTemplatePDFTopLeft")).toString(), QStringLiteral("zz!"));
}

TEST_F(TemplatesPaneTest, Screenshot) {
  settings()->setValue(QStringLiteral("sTemplatePDFTopRight"),
                       serializeTemplate({QStringLiteral("Paid on "), makeStandardToken(QStringLiteral("Payment Date"), QStringLiteral("year")),
                                          QStringLiteral(" / "), makeStandardToken(QStringLiteral("Amount"))}));
  TemplatesSettingsView view;
  view.resize(600, 600);
  view.show();
  QApplication::processEvents();
  // The pane's height is compared with its own constant, not with the 600 given to resize().
  EXPECT_EQ(view.controller()->view()->height(), TemplatesSettingsView::kPaneHeight);
  saveScreenshot(view, QStringLiteral("settings-templates.png"));
}

class ReferencePaneTest : public testing::SettingsLibraryTest {};

TEST_F(ReferencePaneTest, PaletteHoldsCounterAndCurrentDate) {
  VXSettingsReference pane;
  pane.view();
  EXPECT_EQ(chipTitles(*pane.referenceSamples()), (QStringList{QStringLiteral("Counter"), QStringLiteral("Current Date")}));
  // Two elements for two tokens: unlike the export palette, nothing stands between them.
  EXPECT_EQ(pane.referenceSamples()->templateValue().size(), 2u) << "no separator";
}

TEST_F(ReferencePaneTest, CounterTakesWholeNumbersAndRefusesTheRest) {
  ReferenceFoldersSettingsView view;
  view.show();
  QLineEdit* counter = view.counterField();
  // No expected number means the text is refused: the counter keeps its value and the hint shows.
  // 9223372036854775807 is the largest signed 64-bit value, so the number one above it must be
  // refused and not wrap round.
  const std::vector<std::pair<QString, std::optional<int64_t>>> cases = {
      {QStringLiteral("42"), 42},
      {QStringLiteral("-3"), -3},
      {QStringLiteral("+7"), 7},
      {QStringLiteral("12a"), std::nullopt},
      {QStringLiteral("1.5"), std::nullopt},
      {QString(), std::nullopt},
      {QStringLiteral("9223372036854775808"), std::nullopt},
      {QStringLiteral("9223372036854775807"), INT64_MAX},
  };
  // Carries the last accepted number from case to case. After "+7" it is 7, so "12a" must leave 7
  // in the record and bring the field back to "7".
  int64_t stored = 5;
  settings()->setValue(QStringLiteral("sReferenceCounter"), stored);
  moc().processPendingChanges();
  for (const auto& [typed, expected] : cases) {
    counter->setFocus();
    // The old text is deleted by key, because typing the empty string sends no keys and would
    // leave the former number standing.
    counter->selectAll();
    QTest::keyClick(counter, Qt::Key_Backspace);
    QTest::keyClicks(counter, typed);
    QTest::keyClick(counter, Qt::Key_Return);
    moc().processPendingChanges();
    if (expected) stored = *expected;
    EXPECT_EQ(settings()->value(QStringLiteral("sReferenceCounter")).asInt(), stored) << typed.toStdString();
    EXPECT_EQ(counter->text(), QString::number(stored)) << typed.toStdString();
    // isVisibleTo() asks about the hint itself, whether or not the window is really on screen.
    EXPECT_EQ(view.counterHint()->isVisibleTo(&view), !expected.has_value()) << typed.toStdString();
  }
}

TEST_F(ReferencePaneTest, AfterTheResetTheNextReferenceIsTheBareCounter) {
  settings()->setValue(QStringLiteral("sTemplateReference"),
                       serializeTemplate({QStringLiteral("R-"), makeStandardToken(QStringLiteral("Counter"))}));
  settings()->setValue(QStringLiteral("sReferenceCounter"), 41);
  VXSettingsReference pane;
  pane.view();
  // Asking for the number does not use it up: the second call, after the reset, still gives 41,
  // and only the "R-" is gone.
  EXPECT_EQ(library_->nextReferenceNumber(), QStringLiteral("R-41"));
  pane.doReset();
  moc().processPendingChanges();
  EXPECT_EQ(library_->nextReferenceNumber(), QStringLiteral("41"));
  EXPECT_EQ(chipTitles(*pane.templateField()), QStringList{QStringLiteral("Counter")});
}

TEST_F(ReferencePaneTest, Screenshot) {
  settings()->setValue(QStringLiteral("sTemplateReference"),
                       serializeTemplate({QStringLiteral("RE-"), makeStandardToken(QStringLiteral("Current Date"), QStringLiteral("year")),
                                          QStringLiteral("-"), makeStandardToken(QStringLiteral("Counter"))}));
  settings()->setValue(QStringLiteral("sReferenceCounter"), 118);
  ReferenceFoldersSettingsView view;
  view.resize(600, 220);
  view.show();
  QApplication::processEvents();
  saveScreenshot(view, QStringLiteral("settings-reference.png"));
}

}  // namespace
}  // namespace qd
