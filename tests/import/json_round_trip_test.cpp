// Days through the program's own commands, as a user runs them from a shell in another time
// zone than the one the documents were written in.

#include "program_run.h"

#include "foundation/json.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>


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
