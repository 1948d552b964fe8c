// Templates kept as the older version archived them with the platform's keyed archiver: read
// into the values of the JSON form, rendered as that form renders, damaged archives refused.
// The archives in data/ are written by data/make_keyed_archives.py.

#include "model/tokens/keyed_archive.h"
#include "model/tokens/ledra_data.h"
#include "model/tokens/vx_token_kinds.h"
#include "platform/kit/dates.h"
#include "template_description.h"
#include "token_template_fixture.h"
#include "test_files.h"

namespace qd {
namespace {

// The data folder is a string macro set by the build, joined to the literal at compile time.
QByteArray archiveFile(const char* name) {
  return testing::readBytes(QStringLiteral(QUILLDESK_TEST_DATA "/data/") + QLatin1String(name));
}

// The text form a template setting stores.
QString templateText(const QByteArray& archive) {
  return QString::fromLatin1(archive.toBase64(QByteArray::OmitTrailingEquals));
}

using KeyedArchiveTest = TokenTemplateTest;

// This stage resolves the references between archived objects and changes nothing else: the old
// key sender.title is still there. Turning it into contact.title is left to unserializeTemplate,
// as the next test shows.
TEST_F(KeyedArchiveTest, ResolvesUidsIntoTheValuesOfTheJsonForm) {
  QString error;
  const std::optional<Value> read = readKeyedArchive(archiveFile("old_export_template.bplist"), &error);
  ASSERT_TRUE(read) << error.toStdString();
  const Value expected(ValueArray{
      Value{{"class", Value("VXTokenDate")}, {"title", Value("Date")}, {"key", Value("date")}, {"option", Value("yyyy-MM-dd")}},
      Value(" "),
      Value{{"class", Value("VXToken")}, {"title", Value("Sender")}, {"key", Value("sender.title")}},
      Value(" invoice"),
  });
  EXPECT_EQ(*read, expected);
}

TEST_F(KeyedArchiveTest, AnOldTemplateRendersAsTheSameTemplateInTheJsonForm) {
  document_->setValue("date", Value(dateWithYear(2024, 5, 17)));
  document_->setValue("contact", Value(insertRecord<ContactSchema>(std::nullopt, QStringLiteral("ACME"), moc())->uid()));
  const QString old = templateText(archiveFile("old_export_template.bplist"));
  const QString json = serializeTemplate(Template{
      makeToken(QStringLiteral("VXTokenDate"), QStringLiteral("Date"), QStringLiteral("date"), QStringLiteral("yyyy-MM-dd")),
      QStringLiteral(" "), makeToken(QStringLiteral("VXToken"), QStringLiteral("Sender"), QStringLiteral("contact.title")),
      QStringLiteral(" invoice")});

  const std::optional<Template> read = unserializeTemplate(old);
  ASSERT_TRUE(read);
  EXPECT_EQ(describe(*read), describe(*unserializeTemplate(json)));
  EXPECT_EQ(stringForObject(*document_, std::optional(old)), "2024-05-17 ACME invoice");
  EXPECT_EQ(stringForObject(*document_, std::optional(old)), stringForObject(*document_, std::optional(json)));
  EXPECT_EQ(filePathForObject(*document_, old), filePathForObject(*document_, json));
  // Writing it again gives the JSON form.
  EXPECT_EQ(serializeTemplate(*read), json);
}

// A token archived without a title gets the title Test. In the descriptions the fields are class,
// title, key and option, with a hyphen for none, and plain strings stand in quotes.
TEST_F(KeyedArchiveTest, MutableStringsAndAMissingTitle) {
  const std::optional<Template> read = unserializeTemplate(templateText(archiveFile("old_mutable_strings.bplist")));
  ASSERT_TRUE(read);
  EXPECT_EQ(describe(*read), (QStringList{"VXToken|Title|title|-", "' in '", "VXTokenCurrency|Test|currencyCode|currency"}));
  document_->setValue("title", Value("Invoice"));
  document_->setValue("currencyCode", Value("EUR"));
  // The currency token renders the name of the currency, Euro, where the document stores the code
  // EUR.
  EXPECT_EQ(stringForObject(*document_, *read), "Invoice in Euro");
}

// Each file is refused for its own reason, and the reason must reach both the error text and the
// log. An endless reference or very deep nesting must end in an error and not in unbounded
// recursion.
TEST_F(KeyedArchiveTest, DamagedArchivesGiveNothingAndSayWhy) {
  const struct {
    const char* file;
    const char* reason;
  } cases[] = {
      {"broken_uid_out_of_range.bplist", "uid 99 outside the"},
      {"broken_cycle.bplist", "refers to itself"},
      {"broken_unknown_class.bplist", "unknown class \"NSDate\""},
      {"broken_other_archiver.bplist", "no keyed archive"},
      {"broken_no_archive.bplist", "no keyed archive"},
      {"broken_nested_too_deeply.bplist", "nested too deeply"},
  };
  for (const auto& c : cases) {
    LogRecorder log;
    const QByteArray bytes = archiveFile(c.file);
    // Makes sure that the file was found and is a binary property list, so the refusal below is
    // about its content and not about empty input.
    ASSERT_TRUE(bytes.startsWith("bplist00")) << c.file;
    QString error;
    EXPECT_FALSE(readKeyedArchive(bytes, &error)) << c.file;
    EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << c.file << ": " << error.toStdString();
    EXPECT_FALSE(qyLedraDataUnserialize(templateText(bytes))) << c.file;
    // Exactly one, though the archive was read twice: the direct call reports through its error
    // text alone, and just the call with the template text logs.
    EXPECT_EQ(log.count(kLogWarning, QStringLiteral("Error unserializing ledra data: ")), 1) << c.file;
    EXPECT_EQ(log.count(kLogWarning, QLatin1String(c.reason)), 1) << c.file;
  }
}

// A binary property list ends in a trailer that says where its objects are, so any shortened copy
// has lost part of it. The loop starts at length 0 and thus covers empty input too.
TEST_F(KeyedArchiveTest, EveryTruncationIsRefused) {
  const QByteArray whole = archiveFile("old_export_template.bplist");
  // Without this check the loop would also pass if the file could not be read at all.
  ASSERT_TRUE(readKeyedArchive(whole));
  for (qsizetype size = 0; size < whole.size(); ++size) EXPECT_FALSE(readKeyedArchive(whole.left(size))) << size;
}

}  // namespace
}  // namespace qd
