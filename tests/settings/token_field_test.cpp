/*
 * Tests the token field, an editor whose content is a template of literal text and token chips,
 * its read-only palette variant, and the transformers between stored text and templates. The first
 * tests use a field on its own and read it back through templateValue(). The bound tests attach a
 * field to a key of a temporary library's settings record and check what reaches the record after
 * a drop, a menu choice or a commit. Input goes through real Qt events, so the fields are shown
 * and sized before positions are taken from them.
 */
#include <gtest/gtest.h>

#include "settings_library_fixture.h"

#include "model/tokens/ledra_data.h"
#include "model/tokens/standard_tokens.h"
#include "settings/tokens/template_transformers.h"
#include "settings/tokens/vx_token_settings_field.h"

#include <QApplication>
#include <QMimeData>
#include <QTest>

namespace qd {
namespace {

// Drops data on the field's viewport at point, as a drag from another field ends.
void dropOn(VXTokenSettingsField& field, const QMimeData& data, const QPoint& point) {
  // Qt offers a drop only after an accepted enter and move, so all three are sent in that order.
  // They go to the viewport because a scroll area takes its drag events there.
  QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(field.viewport(), &enter);
  QDragMoveEvent move(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(field.viewport(), &move);
  QDropEvent drop(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(field.viewport(), &drop);
}

// A chip gives an empty string, so comparing with non-empty text fails when the element is a
// token.
QString literalOf(const TemplateElement& element) {
  const QString* text = std::get_if<QString>(&element);
  return text ? *text : QString();
}

TEST(TokenFieldTest, TypedTextStaysLiteralWithCommasAndLineBreaks) {
  VXTokenSettingsField field;
  field.resize(300, 40);
  field.show();
  QTest::keyClicks(&field, QStringLiteral("a, b"));
  QTest::keyClick(&field, Qt::Key_Return);
  QTest::keyClicks(&field, QStringLiteral("c"));
  const Template elements = field.templateValue();
  // Neither the comma nor Return splits the text or makes a chip; it stays one element, with
  // Return kept as a line break.
  ASSERT_EQ(elements.size(), 1u);
  EXPECT_EQ(literalOf(elements[0]), QStringLiteral("a, b\nc"));
}

TEST(TokenFieldTest, BackspaceAfterAChipRemovesTheWholeChip) {
  VXTokenSettingsField field;
  field.show();
  field.setTemplateValue({QStringLiteral("x"), makeStandardToken(QStringLiteral("Date")), QStringLiteral("y")});
  QTextCursor cursor = field.textCursor();
  // A chip takes up one position in the document: "x" lies between 0 and 1, the chip between 1 and
  // 2.
  cursor.setPosition(2);  // after the chip
  field.setTextCursor(cursor);
  field.setFocus();
  QTest::keyClick(&field, Qt::Key_Backspace);
  const Template elements = field.templateValue();
  // With the chip gone the two literals join into one element, "xy", instead of staying "x" and
  // "y".
  ASSERT_EQ(elements.size(), 1u);
  EXPECT_EQ(literalOf(elements[0]), QStringLiteral("xy"));
}

TEST(TokenFieldTest, ChipsShowDisplayStringsAndThePaletteTitlesOnly) {
  // The option makes the display string differ from the plain title, so field and palette can be
  // told apart.
  const TokenPtr date = makeStandardToken(QStringLiteral("Date"), QStringLiteral("year"));
  VXTokenSettingsField field;
  VXTokenSettingsReadOnlyField palette;
  EXPECT_EQ(field.chipText(date), date->displayString());
  EXPECT_NE(field.chipText(date), QStringLiteral("Date"));
  EXPECT_EQ(palette.chipText(date), QStringLiteral("Date"));
  EXPECT_TRUE(field.offersMenu(date));
  EXPECT_FALSE(palette.offersMenu(date));
  // Date offers a menu in an editable field, but Title does not, so the answer depends on the
  // token as well as on the field.
  EXPECT_FALSE(field.offersMenu(makeStandardToken(QStringLiteral("Title"))));
  EXPECT_TRUE(palette.isReadOnly());
  EXPECT_EQ(palette.focusPolicy(), Qt::NoFocus);
}

TEST(TokenFieldTest, WrappingFieldReportsTheHeightOfItsLines) {
  VXTokenSettingsField field;
  // With the width fixed, the number of lines depends on the chips alone.
  field.setFixedWidth(220);
  field.show();
  Template chips;
  const std::vector<TokenPtr> tokens = standardTokens();
  // Cycles through the first three tokens, 0 1 2 0 1 2 0 1 2, with a copy for each chip so that
  // none share a token.
  for (int i = 0; i < 9; ++i) chips.emplace_back(tokens[static_cast<size_t>(i % 3)]->copy());
  field.setTemplateValue(chips);
  QApplication::processEvents();
  const int lines = field.lineCount();
  ASSERT_EQ(lines, 3) << "nine chips at 220 px";
  const int threeLines = field.height();

  Template fewer(chips.begin(), chips.begin() + 6);
  field.setTemplateValue(fewer);
  QApplication::processEvents();
  EXPECT_EQ(field.lineCount(), 2);
  EXPECT_LT(field.height(), threeLines);
  // Two lines of three should be about two thirds of the height; half is a loose lower bound that
  // leaves room for margins.
  EXPECT_GT(field.height(), threeLines / 2);
}

TEST(TokenFieldTest, TransformersReadOnlyTemplatesAndShowSamples) {
  const QString text = defaultTemplateText(QStringLiteral("sTemplatePDFBottomLeft"));
  EXPECT_TRUE(QyTemplateTokenTransformer().transformedValue(text).isArray());
  // Unreadable text and a value that is no text both give a missing value, which differs from the
  // empty array of an empty template.
  EXPECT_TRUE(QyTemplateTokenTransformer().transformedValue(QStringLiteral("zz!")).isMissing());
  EXPECT_TRUE(QyTemplateTokenTransformer().transformedValue(Value(3)).isMissing());
  // Reading a template and writing it back must give the very same text, or an untouched field
  // would seem changed.
  EXPECT_EQ(QyTemplateTokenTransformer().reverseTransformedValue(QyTemplateTokenTransformer().transformedValue(text)),
            Value(text));
  EXPECT_TRUE(VXTokenTransformer().transformedValue(QStringLiteral("zz!")).isMissing());
  EXPECT_EQ(VXTokenTransformer::applyFormat({QStringLiteral("A-"), makeStandardToken(QStringLiteral("Title"))}),
            QStringLiteral("A-") + makeStandardToken(QStringLiteral("Title"))->sampleString());
  registerTemplateTransformers();
  EXPECT_NE(valueTransformerForName(QStringLiteral("QyTemplateTokenTransformer")), nullptr);
  EXPECT_NE(valueTransformerForName(QStringLiteral("VXAmountTransformer")), nullptr) << "built-ins stay";
}

class BoundTokenFieldTest : public testing::SettingsLibraryTest {};

TEST_F(BoundTokenFieldTest, DroppedPaletteTokenAndItsChosenOptionAreStored) {
  const QString key = QStringLiteral("sTemplateExport");
  settings()->setValue(key, defaultTemplateText(key));
  const std::optional<Template> before = unserializeTemplate(settings()->value(key).toString());
  ASSERT_TRUE(before.has_value());

  VXTokenSettingsField field;
  field.resize(500, 40);
  field.show();
  field.bindTo(TokenFieldBinding{settings(), key});
  QTextCursor end = field.textCursor();
  end.movePosition(QTextCursor::End);
  field.setTextCursor(end);
  // The cursor stands at the end of the text, so a drop on this point appends the token.
  const QPoint endPoint = field.cursorRect().center();
  std::unique_ptr<QMimeData> data(VXTokenSettingsField::mimeDataForToken(makeStandardToken(QStringLiteral("Date"))));
  dropOn(field, *data, endPoint);

  // The record is read straight after the drop, with no commit in between: a drop stores at once.
  std::optional<Template> stored = unserializeTemplate(settings()->value(key).toString());
  ASSERT_TRUE(stored.has_value());
  ASSERT_EQ(stored->size(), before->size() + 1);
  const TokenPtr dropped = std::get<TokenPtr>(stored->back());
  EXPECT_EQ(dropped->title(), QStringLiteral("Date"));
  EXPECT_FALSE(dropped->option().has_value());

  int chips = 0;
  // Adds one per token and nothing for literal text, since chipRect() counts chips only. The
  // default's four tokens and the dropped one make five, so the last index is 4.
  for (const TemplateElement& element : field.templateValue()) chips += std::holds_alternative<TokenPtr>(element);
  const QRect chip = field.chipRect(chips - 1);
  QTest::mouseClick(field.viewport(), Qt::LeftButton, Qt::NoModifier, chip.center());
  ASSERT_NE(field.openMenu(), nullptr);
  QAction* year = nullptr;
  for (QAction* action : field.openMenu()->actions()) {
    // The menu entry is found by the option in its data, not by the text it shows.
    if (action->data().toString() == QLatin1String("year")) year = action;
  }
  ASSERT_NE(year, nullptr);
  year->trigger();
  QApplication::processEvents();

  stored = unserializeTemplate(settings()->value(key).toString());
  ASSERT_TRUE(stored.has_value());
  ASSERT_EQ(stored->size(), before->size() + 1);
  for (size_t i = 0; i < before->size(); ++i) {
    // Elements hold tokens by pointer, so they are compared through their serialised text. The
    // default has a Date token of its own, which must not take on the chosen option.
    EXPECT_EQ(serializeTemplate({(*stored)[i]}), serializeTemplate({(*before)[i]})) << i;
  }
  EXPECT_EQ(std::get<TokenPtr>(stored->back())->option(), QStringLiteral("year"));
}

TEST_F(BoundTokenFieldTest, UnreadableTemplateShowsAnEmptyFieldAndLeavingItWritesNothing) {
  const QString key = QStringLiteral("sTemplatePDFTopLeft");
  settings()->setValue(key, QStringLiteral("zz!"));
  VXTokenSettingsField field;
  field.bindTo(TokenFieldBinding{settings(), key});
  EXPECT_TRUE(field.templateValue().empty());
  // The field is empty only because the text could not be read, so a commit must not replace that
  // text with an empty template.
  field.commitToBinding();
  EXPECT_EQ(settings()->value(key).toString(), QStringLiteral("zz!"));
}

}  // namespace
}  // namespace qd
