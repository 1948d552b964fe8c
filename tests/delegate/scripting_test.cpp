// The scripting commands over the bus, served by the window process on its open library.

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QDBusPendingCall>
#include <QDir>
#include <QRegularExpression>

#include "app/delegate/bus_names.h"
#include "app/delegate/scripting_client.h"
#include "app/delegate/scripting_service.h"
#include "app/delegate/single_instance.h"
#include "delegate_fixture.h"
#include "foundation/json.h"
#include "library/vx_ledra_library.h"
#include "text_pdf.h"

namespace qd::testing {
namespace {

// Tests the import and export commands as they reach a window process over D-Bus.
// exportCommandLine turns the map of bus arguments into command-line options, and
// ScriptingService_ puts a service for the delegate's open library on the session bus. Tests then
// send methods through call, or start the real program through runProgram. Those that expect the
// program to hand its command on must claim the application name first and give it back at the
// end.
TEST(Scripting, BusArgumentsBecomeTheExportCommandLine) {
  QString refusal;
  const std::optional<QStringList> line = exportCommandLine(
      {{QStringLiteral("paid"), true}, {QStringLiteral("mark"), false}, {QStringLiteral("dateType"), QStringLiteral("paymentDate")},
       {QStringLiteral("file"), QStringLiteral("/tmp/out.json")}},
      &refusal);
  ASSERT_TRUE(line);
  EXPECT_TRUE(line->contains(QStringLiteral("--paid")));
  // A switch set to false adds no option at all.
  EXPECT_FALSE(line->contains(QStringLiteral("--mark")));
  // The key dateType is spelled --date-type on the command line, and its value is the entry right
  // after it.
  EXPECT_EQ(line->at(line->indexOf(QStringLiteral("--date-type")) + 1), QStringLiteral("paymentDate"));
  // Each map holds one bad argument, and the whole refusal text is compared. The types are strict:
  // the text "yes" is not taken for true, nor the number 3 for a string.
  struct Case {
    const char* name;
    QVariantMap arguments;
    const char* refusal;
  } cases[] = {
      {"unknown key", {{QStringLiteral("sql"), QStringLiteral("1")}}, "Unknown argument sql"},
      {"text for a switch", {{QStringLiteral("paid"), QStringLiteral("yes")}}, "paid must be a boolean"},
      {"number for a text", {{QStringLiteral("entity"), 3}}, "entity must be a string"},
      {"relative file", {{QStringLiteral("file"), QStringLiteral("out.json")}}, "file must be an absolute path"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(exportCommandLine(c.arguments, &refusal)) << c.name;
    EXPECT_EQ(refusal, QString::fromLatin1(c.refusal)) << c.name;
  }
}

// Service and callers share one process here, so waits for a reply or for the program must let
// events run, or the service could not answer the call being waited for.
class ScriptingService_ : public DelegateTest {
 protected:
  // The base class is set up first because launchOnLibrary and the service's callback both need
  // the delegate.
  void SetUp() override {
    DelegateTest::SetUp();
    library = launchOnLibrary();
    ASSERT_TRUE(library);
    // The service gets a callback instead of the library itself, so it can follow the delegate
    // when another library is opened.
    service = std::make_unique<ScriptingService>([this] { return delegate_->currentLibrary(); });
    ASSERT_TRUE(service->registerOn(bus));
  }
  // Runs in the reverse order of SetUp: the object leaves the bus, then the service goes, and the
  // delegate its callback reads is taken down last.
  void TearDown() override {
    bus.unregisterObject(kScriptingPath);
    service.reset();
    DelegateTest::TearDown();
  }
  QDBusMessage call(const QString& method, const QVariantList& arguments) {
    // Addressed to the connection's unique bus name, so this works without claiming the
    // application name.
    QDBusMessage message = QDBusMessage::createMethodCall(bus.baseService(), kScriptingPath, kScriptingInterface, method);
    message.setArguments(arguments);
    // From a connection of its own, as another process calls: through the bus daemon.
    QDBusPendingCall pending = client.asyncCall(message, 60000);
    EXPECT_TRUE(waitUntil([&] { return pending.isFinished(); }, 60000));
    return pending.reply();
  }
  // The program itself, started from the test's folder, as a shell starts it.
  struct Run {
    int exitCode = -1;
    QString out;
    QString err;
  };
  // Runs in folder_, so relative names such as a.pdf mean files written there by the test. The
  // input is written at once and the channel closed, so a command reading "-" comes to an end of
  // input instead of waiting for more.
  Run runProgram(const QStringList& arguments, const QByteArray& input = {}) {
    QProcess program;
    program.setWorkingDirectory(folder_.path());
    program.start(QStringLiteral(QUILLDESK_PROGRAM), arguments);
    program.write(input);
    program.closeWriteChannel();
    EXPECT_TRUE(waitUntil([&] { return program.state() == QProcess::NotRunning; }, 60000));
    return {program.exitCode(), QString::fromUtf8(program.readAllStandardOutput()),
            QString::fromUtf8(program.readAllStandardError())};
  }
  QDBusConnection bus = QDBusConnection::sessionBus();
  // A connection with its own name in Qt also has its own unique name on the bus, apart from the
  // shared sessionBus().
  QDBusConnection client = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("scripting client"));
  std::shared_ptr<VXLedraLibrary> library;
  std::unique_ptr<ScriptingService> service;
};

// The export is sent right after the import's reply with no wait between them, so it shows the
// document only if the reply came once the import was done.
TEST_F(ScriptingService_, ImportRepliesWhenDoneAndExportShowsTheDocument) {
  const QString pdf = writeFile(QStringLiteral("scripted.pdf"), qd::test::textPdf({QStringLiteral("Scripted")}));
  const QDBusMessage imported = call(QStringLiteral("Import"), {QStringLiteral("path"), QStringList{pdf}});
  ASSERT_EQ(imported.type(), QDBusMessage::ReplyMessage) << imported.errorMessage().toStdString();
  EXPECT_EQ(imported.arguments().value(0).toString(), QStringLiteral("1 document imported\n"));
  const QDBusMessage exported = call(QStringLiteral("Export"), {QVariantMap{{QStringLiteral("format"), QStringLiteral("json")}}});
  ASSERT_EQ(exported.type(), QDBusMessage::ReplyMessage);
  const std::optional<Value> json = parseJSON(exported.arguments().value(0).toString().toUtf8());
  ASSERT_TRUE(json);
  ASSERT_EQ((*json)[QStringLiteral("items")].toArray().size(), 1u);
  EXPECT_EQ((*json)[QStringLiteral("items")].toArray()[0][QStringLiteral("title")].toString(), QStringLiteral("scripted.pdf"));
  // The service reports the library as a canonical path, so the expected path is resolved too;
  // links in the temporary folder's path would otherwise make them differ.
  EXPECT_EQ(service->library(), QFileInfo(library_.toLocalFile()).canonicalFilePath());
}

// The error name tells the two kinds of refusal apart: a bad option value or "-" is a usage error,
// a missing file a failed command. "-" stands for standard input, and here that would be the
// window's and not the caller's.
TEST_F(ScriptingService_, RefusalsAreBusErrorsWithTheCommandsMessage) {
  struct Case {
    const char* name;
    QString method;
    QVariantList arguments;
    QString error;
    const char* message;
  } cases[] = {
      {"date key outside the list", QStringLiteral("Export"),
       {QVariantMap{{QStringLiteral("dateType"), QStringLiteral("date) OR 1=1 --")}}}, kScriptingUsageError,
       "--date-type must be one of"},
      {"standard input of another process", QStringLiteral("Import"), {QStringLiteral("json"), QStringList{"-"}},
       kScriptingUsageError, "\"-\" cannot be read here"},
      {"a file that is not there", QStringLiteral("Import"), {QStringLiteral("path"), QStringList{"/nowhere/x.pdf"}},
       kScriptingFailedError, "No file at /nowhere/x.pdf"},
  };
  for (const Case& c : cases) {
    const QDBusMessage reply = call(c.method, c.arguments);
    EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage) << c.name;
    EXPECT_EQ(reply.errorName(), c.error) << c.name;
    // Compares the beginning alone, because a message may go on with details such as the permitted
    // values.
    EXPECT_TRUE(reply.errorMessage().startsWith(QString::fromLatin1(c.message))) << c.name << ": " << reply.errorMessage().toStdString();
  }
}

TEST_F(ScriptingService_, AnExportToAFileWritesItAndRepliesTheSameText) {
  const QString path = folder_.filePath(QStringLiteral("out/export.json"));
  QDir().mkpath(QFileInfo(path).absolutePath());
  const QDBusMessage reply = call(QStringLiteral("Export"), {QVariantMap{{QStringLiteral("format"), QStringLiteral("json")},
                                                                          {QStringLiteral("file"), path}}});
  ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Both sides are trimmed, so a line end present in just one of them does not count as a
  // difference.
  EXPECT_EQ(QString::fromUtf8(file.readAll()).trimmed(), reply.arguments().value(0).toString().trimmed());
}

// The program's own commands, run while this process owns the name with its library open.
TEST_F(ScriptingService_, TheCommandLineHandsImportAndExportToTheRunningInstance) {
  // From here on a program started on this bus finds the name taken and hands its command to this
  // process instead of opening the library itself.
  ASSERT_EQ(claimApplicationName(bus), InstanceRole::owner);
  const QString pdf = writeFile(QStringLiteral("cli.pdf"), qd::test::textPdf({QStringLiteral("From the shell")}));
  const Run imported = runProgram({QStringLiteral("import"), QStringLiteral("--type"), QStringLiteral("path"), pdf});
  EXPECT_EQ(imported.exitCode, 0) << imported.err.toStdString();
  EXPECT_EQ(imported.out, QStringLiteral("1 document imported\n"));
  // The bus call refuses "-", so the program has to read its own standard input and pass on the
  // text. "Rent" turning up in the export below shows that it did.
  const Run piped = runProgram({QStringLiteral("import"), QStringLiteral("--type"), QStringLiteral("json"), QStringLiteral("-")},
                               R"({"title": "Rent"})");
  EXPECT_EQ(piped.exitCode, 0) << piped.err.toStdString();
  const Run exported = runProgram({QStringLiteral("export"), QStringLiteral("--format"), QStringLiteral("json")});
  EXPECT_EQ(exported.exitCode, 0);
  // Finding both titles in one export shows that the two imports reached the same open library.
  EXPECT_TRUE(exported.out.contains(QStringLiteral("\"cli.pdf\"")) && exported.out.contains(QStringLiteral("\"Rent\"")))
      << exported.out.toStdString();
  // Another library is not the open one: the command runs by itself and finds none there.
  const Run elsewhere =
      runProgram({QStringLiteral("export"), QStringLiteral("--library"), folder_.filePath(QStringLiteral("Else.quilldesk"))});
  EXPECT_EQ(elsewhere.exitCode, 1);
  EXPECT_TRUE(elsewhere.err.contains(QStringLiteral("no library at")));
  // sessionBus() is shared by the whole process, so the name would outlast this fixture and a
  // later claim would not start from a free name.
  bus.interface()->unregisterService(kApplicationId);
}

// Each command handed to the window prints what it prints run by itself on another library:
// the same standard output, the same lines on standard error, the same exit code.
TEST_F(ScriptingService_, AHandedOnCommandPrintsWhatItPrintsWithoutAWindow) {
  ASSERT_EQ(claimApplicationName(bus), InstanceRole::owner);
  writeFile(QStringLiteral("notes.xyz"), "plain words");
  writeFile(QStringLiteral("a.pdf"), qd::test::textPdf({QStringLiteral("Invoice from the shell")}));
  writeFile(QStringLiteral("page.html"), "<html><body><p>Receipt from a file</p></body></html>");
  QDir(folder_.path()).mkpath(QStringLiteral("folder"));
  // In these cases 0 means that nothing was refused, 3 that some documents came in and others were
  // refused, and 1 that none came in. A document that merely loses a value still counts as
  // imported, as the first case shows with its gross amount "12,50" and exit code 0.
  const struct {
    QStringList arguments;
    int exitCode;
    QString out;
    // Where the pattern ends in $ it covers the whole of standard error, so an extra line fails
    // the case, and "^$" demands silence. The reason for the dropped amount and the one for the
    // folder are left open.
    QString err;  // a regular expression
  } cases[] = {
      {{"--type", "json", R"([{"id": "0000000000000000000000000a", "amountsOriginal": {"gross": "12,50"}}, {"title": "Fine"}])"},
       0, "2 documents imported, 1 without some of their values\n",
       R"(^Document 1 of the import \(uid 0000000000000000000000000a\) came in without its "amountsOriginal.gross": [^\n]+\n$)"},
      {{"notes.xyz"}, 1, "0 documents imported, 1 refused\n", "^notes.xyz: Unsupported file type\n$"},
      {{"notes.xyz", "a.pdf"}, 3, "1 document imported, 1 refused\n", "^notes.xyz: Unsupported file type\n$"},
      {{"missing.pdf"}, 1, "", "^No file at missing.pdf\n$"},
      {{"--type", "json", "[1, {}]"}, 3, "1 document imported, 1 refused\n", "^value 1 item 1: not a document object\n$"},
      {{"--type", "html", "page.html"}, 0, "1 document imported\n", "^$"},
      {{"--type", "html", "folder"}, 1, "", "^The file folder could not be read: "},
  };
  int other = 0;
  for (const auto& c : cases) {
    const QString name = c.arguments.join(' ');
    // The program runs in folder_ and the window process need not, so relative names must be
    // resolved before the command is handed on. The messages still show the name as typed, for
    // instance missing.pdf.
    const Run handedOn = runProgram(QStringList{"import"} + c.arguments);
    EXPECT_EQ(handedOn.exitCode, c.exitCode) << name.toStdString() << ": " << handedOn.err.toStdString();
    EXPECT_EQ(handedOn.out, c.out) << name.toStdString();
    EXPECT_TRUE(QRegularExpression(c.err).match(handedOn.err).hasMatch()) << name.toStdString() << ": " << handedOn.err.toStdString();
    // A new library for each case, Other1.quilldesk, Other2.quilldesk and so on, so that documents
    // of earlier cases cannot change the result.
    const QString library = folder_.filePath(QStringLiteral("Other%1.quilldesk").arg(++other));
    // Naming a library other than the open one makes the program do the work itself. The library
    // does not exist before this run, so the import has to create it, whereas an export refuses a
    // missing library.
    const Run alone = runProgram(QStringList{"import", "--library", library} + c.arguments);
    EXPECT_EQ(alone.exitCode, handedOn.exitCode) << name.toStdString();
    EXPECT_EQ(alone.out, handedOn.out) << name.toStdString();
    EXPECT_EQ(alone.err, handedOn.err) << name.toStdString();
  }
  // The window's library took what was handed on.
  const QStringList titles = documentTitles(*library);
  // Looks for one title from a JSON value and one from a file; the comparison of outputs alone
  // would not show where the documents went.
  EXPECT_TRUE(titles.contains(QStringLiteral("Fine")) && titles.contains(QStringLiteral("a.pdf"))) << titles.join(' ').toStdString();
  bus.interface()->unregisterService(kApplicationId);
}

}  // namespace
}  // namespace qd::testing
