// Moving a library with the program's own commands, as a user does from a shell: a JSON
// export imported into a new library exports the same again, apart from what identifies the
// records and files of one library (ids, file URLs, dateAdded). Each step runs in another
// time zone, so a day that shifts anywhere shows. The day range of an export is checked the
// same way.

#include "program_run.h"
#include "text_pdf.h"

#include "foundation/json.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <random>

namespace qd {
namespace {

using test::ProgramRun;
using test::quilldesk;

class JSONRoundTripTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
  QString write(const char* name, const QByteArray& bytes) {
    QFile file(path(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
  }
  void run(const QStringList& arguments, const char* zone) {
    const ProgramRun result = quilldesk(arguments, QString::fromLatin1(zone));
    ASSERT_EQ(result.exitCode, 0) << arguments.join(' ').toStdString() << "\n" << result.err.toStdString();
  }
  // The items of an export file.
  ValueArray exported(const char* name) {
    QFile file(path(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const std::optional<Value> json = parseJSON(file.readAll());
    EXPECT_TRUE(json && (*json)["items"].isArray());
    return json ? (*json)["items"].toArray() : ValueArray{};
  }
  QTemporaryDir dir_;
};

// Documents as other tools and older exports write them: every member the reader takes, days
// all through the year (the changes to summer time included), foreign currencies with and
// without a rate, contacts whose documents carry different categories.
Value generatedDocuments(int count) {
  std::mt19937 random(20250319);
  auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  auto cents = [&](int most) { return QString::number(pick(most * 100) / 100.0, 'f', 2); };
  const QString contacts[] = {"ACME Office", "Harbour Supplies", "Stadtwerke", "Printer World", "Café Müller"};
  const QString categories[] = {"Office", "Travel", "Energy", "Food"};
  const QString tags[] = {"Q1", "tax", "Projekt X", "reimbursed"};
  const QString currencies[] = {"EUR", "EUR", "USD", "CHF", "chf"};
  ValueArray documents;
  const QDate first(2024, 1, 1);
  for (int i = 0; i < count; ++i) {
    const QDate day = first.addDays(pick(730));
    Value document{{"title", QStringLiteral("Document %1").arg(i)},
                   {"reference", QStringLiteral("RE-%1").arg(1000 + i)},
                   {"isConfirmed", pick(2) == 1},
                   {"isMarked", pick(5) == 0},
                   {"isCredit", pick(4) == 0},
                   {"dateAdded", QStringLiteral("2025-0%1-1%2T%3:15:30.250Z").arg(1 + pick(9)).arg(pick(9)).arg(10 + pick(14))}};
    // Days as this writer writes them, as UTC midnight, and with an offset of their own.
    const QString dayText = day.toString(Qt::ISODate);
    const QString dayForms[] = {dayText + "T00:00:00.000Z", dayText + "T23:30:00-05:00", dayText + "T00:45:00+13:00"};
    document.insert("date", dayForms[pick(3)]);
    if (pick(3) == 0) document.insert("datePayment", day.addDays(pick(40)).toString(Qt::ISODate) + "T00:00:00.000Z");
    const QString currency = currencies[pick(5)];
    const QString gross = cents(2000);
    Value original{{"currency", currency}, {"gross", gross}};
    if (pick(3) > 0) {
      original.insert("tax", QStringLiteral("%1.%2").arg(pick(300)).arg(pick(90) + 10));
      original.insert("taxDetails", ValueArray{Value{{"percent", "19"}, {"value", "1.9"}}, Value{{"percent", "7"}, {"value", "0.7"}}});
    }
    document.insert("amountsOriginal", original);
    if (currency.toUpper() != "EUR" && pick(2) == 0)
      document.insert("amounts", Value{{"exchangeRate", "0.9123456789"}, {"gross", cents(1800)}});
    // The first contacts always come with a category, the last ones never: a contact's
    // smart category rule has then nothing to choose where the file names none.
    const int contact = pick(6);
    if (contact < 3) {
      document.insert("contact", Value{{"title", contacts[contact]}});
      document.insert("category", Value{{"title", categories[pick(4)]}});
    } else if (contact < 5) {
      document.insert("contact", contacts[contact]);
    }
    ValueArray named;
    for (const QString& tag : tags)
      if (pick(3) == 0) named.push_back(Value{{"title", tag}});
    document.insert("tags", named);
    if (pick(2) == 0) document.insert("notes", QStringLiteral("note %1\nsecond line").arg(i));
    if (pick(3) == 0) document.insert("iban", "DE89370400440532013000");
    if (pick(2) == 0)
      document.insert("text", QStringLiteral("Sender%1 Street %1\nInvoice RE-%2\nTotal %3").arg(i).arg(1000 + i).arg(gross));
    documents.push_back(document);
  }
  return Value(std::move(documents));
}

// An exported item without what only one library knows, as comparable text.
QString comparable(Value item) {
  for (const char* member : {"id", "dateAdded", "assetUrl", "assetUrlOriginal"}) item.remove(QString::fromLatin1(member));
  const auto without = [&item](const char* member, const char* inner) {
    if (!item[member].isObject()) return;
    Value object = item[member];
    object.remove(QString::fromLatin1(inner));
    item.insert(QString::fromLatin1(member), object);
  };
  without("category", "id");
  without("contact", "id");
  without("asset", "url");
  without("assetOriginal", "url");
  // Tags come in the order of their uids, which differ between libraries.
  QStringList tagTitles;
  for (const Value& tag : item["tags"].toArray()) tagTitles << tag["title"].toString();
  tagTitles.sort();
  item.insert(QStringLiteral("tags"), Value(ValueArray(tagTitles.begin(), tagTitles.end())));
  return stableJSONString(item);
}

TEST_F(JSONRoundTripTest, AnExportImportedIntoANewLibraryExportsTheSameInEveryZone) {
  const QString generated = write("generated.json", stableJSONString(generatedDocuments(299)).toUtf8());
  const QString first = path("First.quilldesk");
  const QString second = path("Second.quilldesk");
  run({"import", "--library", first, "--type", "json", generated}, "Pacific/Auckland");
  run({"import", "--library", first, write("invoice.pdf", test::invoicePdf())}, "Pacific/Auckland");
  run({"export", "--library", first, "--format", "json", "--file", path("first.json")}, "Europe/Berlin");
  run({"import", "--library", second, "--type", "json", path("first.json")}, "America/New_York");
  run({"export", "--library", second, "--format", "json", "--file", path("second.json")}, "Pacific/Auckland");

  QStringList before, after;
  for (const Value& item : exported("first.json")) before << comparable(item);
  for (const Value& item : exported("second.json")) after << comparable(item);
  ASSERT_EQ(before.size(), 300);
  before.sort();
  after.sort();
  EXPECT_EQ(after, before);
  for (int i = 0; i < std::min(before.size(), after.size()); ++i)
    if (before[i] != after[i]) {
      ADD_FAILURE() << "first difference:\n" << before[i].toStdString() << "\n" << after[i].toStdString();
      break;
    }
}

TEST_F(JSONRoundTripTest, AJsonFileThatCannotBeReadIsSaidAndStoresNothing) {
  const ProgramRun result = quilldesk({"import", "--library", path("None.quilldesk"), "--type", "json", path("absent.json")});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_TRUE(result.err.contains(QStringLiteral("absent.json could not be read"))) << result.err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(path("None.quilldesk")));
}

TEST_F(JSONRoundTripTest, AnExportsDayRangeHoldsTheDaysItNames) {
  const QString library = path("Days.quilldesk");
  run({"import", "--library", library, "--type", "json",
       R"([{"title": "midnight in UTC", "date": "2024-03-05T00:00:00.000Z", "dateAdded": "2024-03-05T22:30:00.000Z"},
           {"title": "late in New York", "date": "2024-03-05T23:30:00-05:00", "dateAdded": "2024-03-04T23:30:00.000Z"},
           {"title": "the day before", "date": "2024-03-04T00:00:00.000Z", "dateAdded": "2024-03-05T23:30:00.000Z"},
           {"title": "the day after", "date": "2024-03-06T00:00:00.000Z", "dateAdded": "2024-03-04T22:59:00.000Z"}])"},
      "America/New_York");
  const struct {
    QStringList range;
    QStringList titles;
  } cases[] = {
      {{"--from", "2024-03-05", "--to", "2024-03-05"}, {"late in New York", "midnight in UTC"}},
      {{"--from", "2024-03-05"}, {"late in New York", "midnight in UTC", "the day after"}},
      {{"--to", "2024-03-04"}, {"the day before"}},
      {{"--from", "2024-03-05T10:00:00", "--to", "2024-03-05T10:00:00"}, {"late in New York", "midnight in UTC"}},
      // dateAdded is an instant: 23:30 UTC on the 4th is the 5th in Berlin, 22:30 UTC on the 5th is the 5th.
      {{"--date-type", "dateCreated", "--from", "2024-03-05", "--to", "2024-03-05"},
       {"late in New York", "midnight in UTC"}},
  };
  for (const auto& c : cases) {
    const ProgramRun result = quilldesk(QStringList{"export", "--library", library, "--format", "json"} + c.range,
                                        QStringLiteral("Europe/Berlin"));
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    const std::optional<Value> json = parseJSON(result.out.trimmed().toUtf8());
    ASSERT_TRUE(json);
    QStringList titles;
    for (const Value& item : (*json)["items"].toArray()) titles << item["title"].toString();
    titles.sort();
    EXPECT_EQ(titles, c.titles) << c.range.join(' ').toStdString();
  }
}

}  // namespace
}  // namespace qd
