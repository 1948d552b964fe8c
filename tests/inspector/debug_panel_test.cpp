/*
 * Checks the JSON text that debugInfoText writes for a document and the panel that shows it. Most
 * tests parse the text back through infoOf() and compare values, while order and layout are
 * checked on the raw text. Unset fields and unreadable stored JSON both appear as null, so the set
 * of keys stays the same. The last test changes a shown document and expects the panel to follow.
 */
#include "inspector_fixture.h"
#include "panel_window.h"

#include "foundation/json.h"
#include "inspector/panels/debug_info.h"
#include "inspector/panels/vx_info_debug.h"

#include <QPlainTextEdit>

namespace qd::testing {
namespace {

class DebugPanelTest : public InspectorFixture {
 protected:
  // Text that does not parse gives a missing value instead of a failure here, so a caller sees it
  // when it looks at the result.
  Value infoOf(const DocumentSchema& document) {
    const std::optional<Value> parsed = parseJSON(debugInfoText(&document));
    return parsed.value_or(Value());
  }
};

TEST_F(DebugPanelTest, NineteenSortedKeysEachNullWhileUnset) {
  const auto document = makeDocument(QStringLiteral("a/b"));
  const QString text = debugInfoText(document.get());
  const Value info = infoOf(*document);
  ASSERT_TRUE(info.isObject()) << text.toStdString();
  // Sorted by character code: capitals come before the underscore, and the underscore before small
  // letters. That puts "X2_text" before "_deleted" and "_id" before "amount". A new key has to be
  // added at its sorted place.
  const QStringList expected = {"X1_token", "X2_text", "_deleted", "_id",   "amount",      "archived", "category",
                                "contact",  "credit",  "currency", "date",  "doctype",     "gross",    "iban",
                                "notes",    "paymentDate", "tags", "taxDetails", "title"};
  QStringList keys;
  for (const auto& [key, value] : info.toObject()) keys.append(key);
  EXPECT_EQ(keys, expected);
  // Written in this order, pretty, with "/" as it is.
  EXPECT_LT(text.indexOf(QStringLiteral("\"X1_token\"")), text.indexOf(QStringLiteral("\"_deleted\"")));
  EXPECT_LT(text.indexOf(QStringLiteral("\"tags\"")), text.indexOf(QStringLiteral("\"title\"")));
  EXPECT_TRUE(text.contains(QStringLiteral("\"a/b\"")));
  EXPECT_TRUE(text.contains(QLatin1Char('\n')));
  // A key without a value is written as null and not left out.
  EXPECT_TRUE(info["tags"].isNull());
  EXPECT_TRUE(info["taxDetails"].isNull());
  EXPECT_TRUE(info["date"].isNull());
  EXPECT_TRUE(info["iban"].isNull());
  EXPECT_EQ(info["title"], Value("a/b"));
  // No document gives no text at all, not an empty object.
  EXPECT_EQ(debugInfoText(nullptr), QString());
}

TEST_F(DebugPanelTest, JsonAttributesAreReadBackOrNull) {
  struct Case {
    const char* tags;
    const char* taxDetails;
    Value expectedTags;
    Value expectedTax;
  };
  // Only a JSON object is passed on. Text that does not parse gives null, and so does valid JSON
  // of another type, such as the list [1,2] or the number 7. An empty object stays an empty object
  // and does not turn into null.
  const Case cases[] = {
      {"{}", "{\"19\":\"x/y\"}", Value(ValueObject{}), Value(ValueObject{{"19", Value("x/y")}})},
      {"{not json", "[1,2]", Value::null(), Value::null()},
      {"{\"t1\":true}", "7", Value(ValueObject{{"t1", true}}), Value::null()},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.tags);
    const auto document = makeDocument(QStringLiteral("Tagged"));
    document->setValue(QStringLiteral("tagsJson"), QByteArray(testCase.tags));
    document->setValue(QStringLiteral("taxDetailsJson"), QByteArray(testCase.taxDetails));
    const Value info = infoOf(*document);
    EXPECT_EQ(info["tags"], testCase.expectedTags);
    EXPECT_EQ(info["taxDetails"], testCase.expectedTax);
    // One unreadable attribute must not cost the rest of the output.
    EXPECT_EQ(info["title"], Value("Tagged")) << "the other keys are filled";
  }
}

TEST_F(DebugPanelTest, DatesAreWrittenInUtc) {
  const auto document = makeDocument(QStringLiteral("Dated"));
  document->setValue(QStringLiteral("date"), QDateTime(QDate(2024, 3, 5), QTime(11, 0), Qt::UTC));
  // Close to midnight on purpose: in a zone one hour ahead of UTC this moment is already 00:30:05
  // on 7 March, so output in local time would show another day.
  document->setValue(QStringLiteral("paymentDate"), QDateTime(QDate(2024, 3, 6), QTime(23, 30, 5), Qt::UTC));
  document->setValue(QStringLiteral("gross"), Decimal::parse(u"119.00"));
  const Value info = infoOf(*document);
  EXPECT_EQ(info["date"], Value("2024-03-05 11:00:00 +0000"));
  EXPECT_EQ(info["paymentDate"], Value("2024-03-06 23:30:05 +0000"));
  // Compared as decimals, so 119.00 and 119 are equal.
  EXPECT_EQ(info["gross"].asDecimal(), Decimal::parse(u"119"));
  EXPECT_EQ(info["_deleted"], Value(false));
}

TEST_F(DebugPanelTest, ThePanelFollowsTheDocument) {
  PanelWindow window;
  const auto document = makeDocument(QStringLiteral("Before"));
  VXInfoDebug panel;
  window.host(panel.view());
  panel.setDocument(document);
  EXPECT_TRUE(panel.textView()->toPlainText().contains(QStringLiteral("\"Before\"")));
  document->setValue(QStringLiteral("title"), QStringLiteral("After"));
  // Nothing is saved here: the panel already follows a change once it has been delivered.
  moc().processPendingChanges();
  EXPECT_TRUE(panel.textView()->toPlainText().contains(QStringLiteral("\"After\"")));
  const QString shown = panel.textView()->toPlainText();
  // Changes a field that is not among the keys, so the text has to stay exactly the same.
  document->setValue(QStringLiteral("dateCreated"), QDateTime::currentDateTime().addDays(-3));
  moc().processPendingChanges();
  EXPECT_EQ(panel.textView()->toPlainText(), shown) << "the creation date is not shown";
  panel.setDocument(nullptr);
  EXPECT_TRUE(panel.textView()->toPlainText().isEmpty());
  moc().save();
}

}  // namespace
}  // namespace qd::testing
