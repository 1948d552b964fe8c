#include "import/commands/scripting_commands.h"
#include "program_run.h"
#include "text_pdf.h"

#include "foundation/json.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qd {
namespace {

using test::ProgramRun;
using test::quilldesk;

class ScriptingCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  QString library() const { return dir_.filePath(QStringLiteral("L.quilldesk")); }
  QString write(const QString& name, const QByteArray& bytes) {
    QFile file(dir_.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
  }
  QTemporaryDir dir_;
};

TEST_F(ScriptingCommandsTest, ImportThenExportGivesTheRecognisedValues) {
  const QString invoice = write(QStringLiteral("invoice.pdf"), test::invoicePdf());
  const ProgramRun imported = quilldesk({"import", "--library", library(), invoice});
  ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();
  EXPECT_TRUE(imported.out.contains(QStringLiteral("1 document imported")));

  const ProgramRun exported = quilldesk({"export", "--library", library(), "--format", "json"});
  ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
  const std::optional<Value> json = parseJSON(exported.out.trimmed());
  ASSERT_TRUE(json) << exported.out.toStdString();
  ASSERT_EQ((*json)["items"].size(), 1u);
  const Value& doc = (*json)["items"].at(0);
  EXPECT_EQ(doc["title"].toString(), QStringLiteral("invoice.pdf"));
  EXPECT_EQ(doc["amountsOriginal"]["gross"].toString(), QStringLiteral("119"));
  EXPECT_TRUE(doc["date"].toString().startsWith(QStringLiteral("2024-03-1")));
  EXPECT_EQ(doc["asset"]["type"].toString(), QStringLiteral("application/pdf"));
  EXPECT_TRUE(doc["text"].toString().contains(QStringLiteral("Printer paper")));
  EXPECT_FALSE(json->contains(QStringLiteral("type")));

  const ProgramRun again = quilldesk({"import", "--library", library(), invoice});
  EXPECT_EQ(again.exitCode, 0);
  EXPECT_TRUE(again.out.contains(QStringLiteral("0 documents imported")));
  EXPECT_TRUE(again.err.contains(QStringLiteral("invoice.pdf: Already in the library as “invoice.pdf”")))
      << again.err.toStdString();
}

TEST_F(ScriptingCommandsTest, JsonImportMakesTheDocumentsAndRefusesTextThatIsNoJson) {
  const ProgramRun broken = quilldesk({"import", "--library", library(), "--type", "json", "{\"title\": "});
  EXPECT_EQ(broken.exitCode, 1);
  EXPECT_TRUE(broken.err.contains(QStringLiteral("The JSON could not be read"))) << broken.err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(library())) << "nothing is stored, not even a new library";

  const ProgramRun imported = quilldesk({"import", "--library", library(), "--type", "json",
                                         R"([{"id": "0000000000000000000000000a", "title": "A", "amountsOriginal": {"gross": "0.30"}},
                                             {"id": "0000000000000000000000000b", "title": "B"}])"});
  ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();
  const ProgramRun exported = quilldesk({"export", "--library", library(), "--format", "json"});
  const std::optional<Value> json = parseJSON(exported.out.trimmed());
  ASSERT_TRUE(json) << exported.out.toStdString();
  QStringList found;
  for (const Value& item : (*json)["items"].toArray())
    found << item["id"].toString() + '=' + item["title"].toString() + '/' + item["amountsOriginal"]["gross"].toString();
  found.sort();
  EXPECT_EQ(found, (QStringList{"0000000000000000000000000a=A/0.3", "0000000000000000000000000b=B/"}));
}

TEST_F(ScriptingCommandsTest, FailuresEndNonZeroWithTheirLines) {
  const QString empty = write(QStringLiteral("empty.pdf"), QByteArray());
  const ProgramRun run = quilldesk({"import", "--library", library(), empty});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.err.contains(QStringLiteral("1 entries failed to import.\nempty.pdf: File has no content")))
      << run.err.toStdString();
}

TEST_F(ScriptingCommandsTest, ExportOfTagsIsTypedAndAPlistByDefault) {
  const ProgramRun run = quilldesk({"export", "--library", library(), "--entity", "TagSchema"});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(run.out.contains(QStringLiteral("<plist version=\"1.0\">")));
  EXPECT_TRUE(run.out.contains(QStringLiteral("<key>type</key>")));
  EXPECT_TRUE(run.out.contains(QStringLiteral("<string>tags</string>")));
}

TEST_F(ScriptingCommandsTest, ALibraryOpenInAnotherInstanceIsRefused) {
  ASSERT_EQ(quilldesk({"export", "--library", library()}).exitCode, 0);  // makes the library
  QProcess holder;
  holder.setProcessChannelMode(QProcess::MergedChannels);
  holder.start(QStringLiteral(QUILLDESK_PROGRAM), {"--open", library()});
  ASSERT_TRUE(holder.waitForStarted());
  // Opened once its first log line about the finished reading is out.
  QByteArray log;
  while (!log.contains("did read") && holder.waitForReadyRead(30000)) log += holder.readAll();
  ASSERT_TRUE(log.contains("did read")) << log.toStdString();
  const QString invoice = write(QStringLiteral("invoice.pdf"), test::invoicePdf());
  const ProgramRun run = quilldesk({"import", "--library", library(), invoice});
  holder.kill();
  holder.waitForFinished();
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.err.contains(QStringLiteral("is it open in another Quilldesk?"))) << run.err.toStdString();
}

TEST(ScriptingCommandLineTest, BadArgumentsAreRefusedClearly) {
  struct Case {
    QStringList arguments;
    QString message;
  };
  const Case cases[] = {
      {{"import"}, "Nothing to import given"},
      {{"import", "--type", "fax", "a.pdf"}, "--type must be one of url, path, json, mail, html"},
      {{"import", "--library"}, "--library needs a value"},
      {{"export", "--date-type", "uid); DROP"}, "--date-type must be one of"},
      {{"export", "--from", "yesterday"}, "--from needs a date like 2024-03-15, not yesterday"},
      {{"export", "--entity", "Secrets"}, "--entity must be one of"},
  };
  for (const Case& c : cases) {
    const std::optional<ScriptingCommand> command = parseScriptingCommand(c.arguments);
    ASSERT_TRUE(command);
    const auto* error = std::get_if<CommandLineError>(&*command);
    ASSERT_TRUE(error) << c.arguments.join(' ').toStdString();
    EXPECT_TRUE(error->message.startsWith(c.message)) << error->message.toStdString();
  }
  EXPECT_FALSE(parseScriptingCommand({"--open", "L.quilldesk"}));
}

TEST(ScriptingCommandLineTest, ExportOptionsAreRead) {
  const std::optional<ScriptingCommand> command = parseScriptingCommand(
      {"export", "--paid", "--mark", "--date-type", "paymentDate", "--from", "2024-01-01", "--to", "2024-12-31",
       "--format", "json", "--file", "out.json"});
  ASSERT_TRUE(command);
  const auto& exportCommand = std::get<ExportCommand>(*command);
  EXPECT_TRUE(exportCommand.paid && exportCommand.mark && exportCommand.json);
  EXPECT_FALSE(exportCommand.confirmed);
  EXPECT_EQ(exportCommand.dateType, QStringLiteral("paymentDate"));
  EXPECT_EQ(exportCommand.from, QDate(2024, 1, 1));
  EXPECT_EQ(exportCommand.to, QDate(2024, 12, 31));
  EXPECT_EQ(exportCommand.file, QStringLiteral("out.json"));
}

}  // namespace
}  // namespace qd
