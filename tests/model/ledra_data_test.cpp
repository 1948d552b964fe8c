// The serialised text of templates: round trips, the Base64 edge cases, unreadable archives
// and the texts libraries already store.

#include "model/tokens/ledra_data.h"
#include "model/tokens/standard_tokens.h"
#include "model/tokens/vx_token_kinds.h"
#include "model_fixture.h"
#include "template_description.h"

namespace qd {
namespace {

using LedraDataTest = ModelTest;

// The export template as new libraries have stored it so far.
const QString kStoredExportTemplate = QStringLiteral(
    "W3siY2xhc3MiOiJWWFRva2VuIiwia2V5IjoiY2F0ZWdvcnkiLCJ0aXRsZSI6IkNhdGVnb3J5In0sIi8iLHsiY2xhc3MiOiJWWFRva2VuRGF0"
    "ZSIsImtleSI6ImRhdGUiLCJvcHRpb24iOiJpc28iLCJ0aXRsZSI6IkRhdGUifSwiLSIseyJjbGFzcyI6IlZYVG9rZW4iLCJrZXkiOiJjb250"
    "YWN0IiwidGl0bGUiOiJDb250YWN0In0sIi0iLHsiY2xhc3MiOiJWWFRva2VuVUlEIiwia2V5IjoidWlkIiwib3B0aW9uIjoic2hvcnQiLCJ0"
    "aXRsZSI6IlVuaXF1ZSBJRCJ9XQ");

// Packs handwritten JSON the way a stored template is packed, to feed the reader with content the
// writer would not produce.
QString base64(const QByteArray& bytes) {
  return QString::fromLatin1(bytes.toBase64(QByteArray::OmitTrailingEquals));
}

// Sends one template holding a plain string, all standard and reference tokens and a counter
// through writing and reading. A kind of token added to those lists is covered without a change
// here.
TEST_F(LedraDataTest, EveryKindReadsBackAsWritten) {
  Template elements{QStringLiteral(" / ")};
  for (const TokenPtr& token : standardTokens()) elements.push_back(token);
  for (const TokenPtr& token : referenceTokens()) elements.push_back(token);
  // No key but an option: both the absent and the present field have to survive, as the last check
  // of this test confirms.
  elements.push_back(makeToken(QStringLiteral("VXTokenCounter"), QStringLiteral("N"), std::nullopt, QStringLiteral("4")));
  const QString text = serializeTemplate(elements);
  // The stored text has no padding and no line breaks.
  EXPECT_FALSE(text.contains('=') || text.contains('\n'));
  const std::optional<Template> read = unserializeTemplate(text);
  ASSERT_TRUE(read);
  EXPECT_EQ(describe(*read), describe(elements));
  EXPECT_EQ(describe(*read).last(), "VXTokenCounter|N|-|4");
}

// The default must match the stored text letter for letter, not just in meaning. A change of field
// order or spacing in the serialised form fails here even if it still reads back the same.
TEST_F(LedraDataTest, TheDefaultsAreTheTextsLibrariesAlreadyStore) {
  EXPECT_EQ(defaultTemplateText(QStringLiteral("sTemplateExport")), kStoredExportTemplate);
  const std::optional<Template> read = unserializeTemplate(kStoredExportTemplate);
  ASSERT_TRUE(read);
  EXPECT_EQ(describe(*read), (QStringList{"VXToken|Category|category|-", "'/'", "VXTokenDate|Date|date|iso", "'-'",
                                          "VXToken|Contact|contact|-", "'-'", "VXTokenUID|Unique ID|uid|short"}));
}

TEST_F(LedraDataTest, TheDefaultTemplateOfEachSetting) {
  const struct {
    const char* key;
    const char* description;
  } cases[] = {
      {"sTemplatePDFTopLeft", "VXToken|Reference|name|-"},   {"sTemplatePDFTopRight", "VXTokenDate|Date|date|iso"},
      {"sTemplatePDFBottomLeft", "VXToken|Title|title|-"},   {"sTemplatePDFBottomRight", "VXTokenAmount|Amount|gross|-"},
      {"sTemplateBankReason", "VXToken|Title|title|-"},      {"sTemplateReference", "VXTokenCounter|Counter|counter|-"},
  };
  // Compares the descriptions and not the texts, so a failure shows which token differs.
  for (const auto& c : cases) {
    EXPECT_EQ(describe(defaultTemplate(QString::fromLatin1(c.key))), QStringList{c.description}) << c.key;
  }
  // The six settings in the table and the export template of the test before make seven.
  EXPECT_EQ(templateSettingKeys().size(), 7);
  // A key that is not a template setting gives the empty text.
  EXPECT_EQ(defaultTemplateText(QStringLiteral("sCurrency")), QString());
}

// With its quotes the string is the eight bytes "a>>>?b", which encode to ImE+Pj4/YiI. Both
// special letters occur in it, and the URL-safe spelling ImE-Pj4_YiI has to read as the same
// string.
TEST_F(LedraDataTest, UrlSafeLettersReadAsTheStandardOnes) {
  // "?>" and "??" encode to "Pz4" and "Pz8" with "+" and "/" in their longer forms.
  const QString standard = qyLedraDataSerialize(LedraData(QStringLiteral("a>>>?b")));
  // Guards the sample: if neither letter occurred, the replacement below would change nothing and
  // the test would prove nothing.
  ASSERT_TRUE(standard.contains('+') || standard.contains('/')) << standard.toStdString();
  QString urlSafe = standard;
  urlSafe.replace('+', '-').replace('/', '_');
  const std::optional<LedraData> read = qyLedraDataUnserialize(urlSafe);
  ASSERT_TRUE(read && std::holds_alternative<QString>(*read));
  EXPECT_EQ(std::get<QString>(*read), "a>>>?b");
}

// There are two ways to fail. Text that is no Base64 gives nothing silently, while Base64 whose
// content is no valid archive gives nothing and logs a warning.
TEST_F(LedraDataTest, UnreadableTextsGiveNothing) {
  LogRecorder log;
  const QString valid = qyLedraDataSerialize(LedraData(QStringLiteral("abcd")));
  // The quotes make six bytes of abcd, which fill exactly eight letters. One more makes nine, and
  // a remainder of 1 modulo 4 cannot hold a whole byte; the five letters of abcde fail for the
  // same reason.
  ASSERT_EQ(valid, "ImFiY2Qi");
  EXPECT_TRUE(qyLedraDataUnserialize(valid));
  EXPECT_FALSE(qyLedraDataUnserialize(valid + QStringLiteral("I"))) << "a length leaving 1 modulo 4";
  EXPECT_FALSE(qyLedraDataUnserialize(QStringLiteral("abcde")));
  EXPECT_FALSE(qyLedraDataUnserialize(std::nullopt));
  EXPECT_FALSE(qyLedraDataUnserialize(QString()));
  EXPECT_FALSE(qyLedraDataUnserialize(QStringLiteral("not base64!")));
  EXPECT_EQ(log.count(kLogWarning, "Error unserializing ledra data: "), 0) << "Base64 failures are silent";

  // All of these decode, and then fail on their content: a number as an element, an unknown class,
  // a list within a list, a key that is not text, something that is no JSON, and a bare number.
  const struct {
    const char* json;
  } archives[] = {{"[1]"}, {"{\"class\":\"NSObject\",\"title\":\"x\"}"}, {"[[\"a\"]]"},
                  {"[{\"class\":\"VXToken\",\"key\":3}]"}, {"not json"}, {"7"}};
  for (const auto& archive : archives) {
    EXPECT_FALSE(qyLedraDataUnserialize(base64(archive.json))) << archive.json;
  }
  // One warning for each of the six archives. The recorder has been running since the start, so
  // this also confirms that the Base64 failures added none.
  EXPECT_EQ(log.count(kLogWarning, "Error unserializing ledra data: "), 6);
}

TEST_F(LedraDataTest, NothingSerialisesAsTheEmptyText) {
  EXPECT_EQ(qyLedraDataSerialize(std::nullopt), QString());
  EXPECT_FALSE(qyLedraDataUnserializeValue(Value(int64_t{3})));
  EXPECT_FALSE(qyLedraDataUnserializeValue(Value()));
  // A template without elements is not the same as nothing: it has a text of its own, which reads
  // back.
  EXPECT_TRUE(qyLedraDataUnserializeValue(Value(serializeTemplate({}))));
}

// Old archives are adapted while they are read. The key sender.title becomes contact.title, a
// token without a title gets Test, and a key stored as null comes back as no key instead of an
// empty one.
TEST_F(LedraDataTest, ArchivedTokensReadWithTheirOldForms) {
  const std::optional<LedraData> sender =
      qyLedraDataUnserialize(base64(R"({"class":"VXToken","key":"sender.title","title":"From"})"));
  ASSERT_TRUE(sender && std::holds_alternative<TokenPtr>(*sender));
  EXPECT_EQ(std::get<TokenPtr>(*sender)->key(), "contact.title");

  const std::optional<LedraData> untitled = qyLedraDataUnserialize(base64(R"({"class":"VXTokenTags","key":null})"));
  ASSERT_TRUE(untitled && std::holds_alternative<TokenPtr>(*untitled));
  EXPECT_EQ(std::get<TokenPtr>(*untitled)->title(), "Test");
  EXPECT_EQ(std::get<TokenPtr>(*untitled)->key(), std::nullopt);
}

}  // namespace
}  // namespace qd
