/*
 * Tests the command line of the program from outside and its parser from inside. The fixture
 * starts the real program as a child process, with settings, runtime folder and library in a
 * temporary folder, and checks exit code, standard output and standard error. Runs within one test
 * share that folder, so an import prepares the library that a later export or a second import
 * meets. The tests of ScriptingCommandLineTest start no process: they call parseScriptingCommand
 * and importProgressText directly.
 */
#include "import/commands/scripting_commands.h"
#include "import/module/vx_import_session.h"
#include "program_run.h"
#include "text_pdf.h"

#include "foundation/json.h"
#include "platform/kit/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace qd {
namespace {

using test::ProgramInput;
using test::ProgramRun;

// The fixture gives each test a fresh folder and no library: library() only names a path, which
// the first successful import fills. Set display_ and home_ before a run; they apply to the runs
// that follow.
class ScriptingCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("config")));
    ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("runtime")));
    // The runtime folder must be accessible to its owner alone. Qt checks the permissions of
    // XDG_RUNTIME_DIR and may warn on stderr about others, which would upset the tests that expect
    // stderr to be empty.
    QFile::setPermissions(dir_.filePath(QStringLiteral("runtime")), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                          QFileDevice::ExeOwner);
  }
  // Runs with settings of its own, so "the library used last" is this test's.
  ProgramRun quilldesk(const QStringList& arguments, const QByteArray& standardInput = {}) const {
    // Starts from the test's own environment, so variables not set below, such as PATH, reach the
    // program unchanged.
    ProgramInput input;
    input.environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.filePath(QStringLiteral("config")));
    input.environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.filePath(QStringLiteral("runtime")));
    input.standardInput = standardInput;
    if (!home_.isEmpty()) input.environment.insert(QStringLiteral("HOME"), home_);
    // QT_QPA_PLATFORM goes too, not just the display addresses: a test machine often sets it to a
    // platform that works without a display, and the program would then never notice that there is
    // none.
    if (!display_)
      for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) input.environment.remove(name);
    // The qualification is needed: this method has the name of the free function and would
    // otherwise hide it.
    return test::quilldesk(arguments, input);
  }
  QString library() const { return dir_.filePath(QStringLiteral("L.quilldesk")); }
  // Returns the full path, ready to be passed as an argument. The QFile is closed on return, so
  // the bytes are on disk before a program starts. A name with a folder in it needs that folder to
  // exist.
  QString write(const QString& name, const QByteArray& bytes) {
    QFile file(dir_.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
  }
  QTemporaryDir dir_;
  bool display_ = true;  // false: runs as on a machine without a display
  QString home_;          // the home folder of the runs; empty: the test's own
};

TEST_F(ScriptingCommandsTest, ImportThenExportGivesTheRecognisedValues) {
  // The same file serves for both imports of this test; the second must find the content already
  // stored.
  const QString invoice = write(QStringLiteral("invoice.pdf"), test::invoicePdf());
  const ProgramRun imported = quilldesk({"import", "--library", library(), invoice});
  ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();
  EXPECT_EQ(imported.out, QStringLiteral("1 document imported\n"));
  EXPECT_EQ(imported.err, QString()) << "a successful import says nothing on stderr";

  const ProgramRun exported = quilldesk({"export", "--library", library(), "--format", "json"});
  ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
  // The export ends with a newline, which is trimmed before parsing.
  const std::optional<Value> json = parseJSON(exported.out.trimmed());
  ASSERT_TRUE(json) << exported.out.toStdString();
  ASSERT_EQ((*json)["items"].size(), 1u);
  const Value& doc = (*json)["items"].at(0);
  EXPECT_EQ(doc["title"].toString(), QStringLiteral("invoice.pdf"));
  EXPECT_EQ(doc["amountsOriginal"]["gross"].toString(), QStringLiteral("119"));
  // The prefix matches 10 to 19 March, so the check does not hang on the exact day or on how the
  // time is written.
  EXPECT_TRUE(doc["date"].toString().startsWith(QStringLiteral("2024-03-1")));
  EXPECT_EQ(doc["asset"]["type"].toString(), QStringLiteral("application/pdf"));
  EXPECT_TRUE(doc["text"].toString().contains(QStringLiteral("Printer paper")));
  // An export of documents has no "type" key; the export of tags further below does.
  EXPECT_FALSE(json->contains(QStringLiteral("type")));

  const ProgramRun again = quilldesk({"import", "--library", library(), invoice});
  // Nothing was imported, so the run counts as failed and not as partly failed, although the file
  // itself is in order. The refusal names the file given and the title of the document it repeats.
  EXPECT_EQ(again.exitCode, kExitFailed);
  EXPECT_EQ(again.out, QStringLiteral("0 documents imported, 1 refused\n"));
  EXPECT_TRUE(again.err.contains(QStringLiteral("invoice.pdf: Already in the library as “invoice.pdf”")))
      << again.err.toStdString();
}

// Mail and HTML are laid out by the web engine, whose start-up talks about the graphics of
// the machine: that goes to the log, not to the command's stderr.
TEST_F(ScriptingCommandsTest, MailAndHtmlImportsSayNothingOnStderr) {
  const QByteArray mail =
      "From: Paper Shop <shop@example.org>\r\nTo: me@example.org\r\nSubject: Invoice 7\r\n"
      "Date: Fri, 15 Mar 2024 10:00:00 +0100\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nTotal 11,90 EUR\r\n";
  // The four imports go into one library, two for each state of the display. The run without a
  // display matters because the web engine has to work there as well.
  for (const bool display : {true, false}) {
    display_ = display;
    // The flag becomes the invoice number, 1 and then 0. The second round therefore imports a
    // different text and is not refused as a duplicate.
    const ProgramRun html = quilldesk({"import", "--library", library(), "--type", "html",
                                       QStringLiteral("<p>Invoice %1, total 12,00 EUR</p>").arg(display)});
    EXPECT_EQ(html.exitCode, kExitDone) << html.err.toStdString();
    EXPECT_EQ(html.out, QStringLiteral("1 document imported\n"));
    EXPECT_EQ(html.err, QString()) << html.err.toStdString();
    // The mail is made different in the same way, by its last words. The "-" makes the program
    // read it from standard input, which the helper closes after writing so that the reading ends.
    const ProgramRun piped = quilldesk({"import", "--library", library(), "--type", "mail", "-"},
                                       mail + (display ? "with a display" : "without"));
    EXPECT_EQ(piped.exitCode, kExitDone) << piped.err.toStdString();
    EXPECT_EQ(piped.out, QStringLiteral("1 document imported\n"));
    EXPECT_EQ(piped.err, QString()) << piped.err.toStdString();
  }
}

// A value that names a file is the file's text, as for JSON, not a document of its name.
TEST_F(ScriptingCommandsTest, MailAndHtmlValuesMayNameTheirFiles) {
  // The value passed with --type mail is this path. Title and text of the result must come from
  // the mail's subject and body, so the words checked below occur in the file and not in its name.
  const QString mail = write(QStringLiteral("message.eml"),
                             "From: Paper Shop <shop@example.org>\r\nTo: me@example.org\r\nSubject: Invoice 8\r\n"
                             "Date: Fri, 15 Mar 2024 10:00:00 +0100\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n"
                             "Total 23,80 EUR\r\n");
  const QString html = write(QStringLiteral("page.html"), "<html><body><p>Receipt Quokka 57,12 EUR</p></body></html>");
  const ProgramRun mailRun = quilldesk({"import", "--library", library(), "--type", "mail", mail});
  EXPECT_EQ(mailRun.exitCode, kExitDone) << mailRun.err.toStdString();
  const ProgramRun htmlRun = quilldesk({"import", "--library", library(), "--type", "html", html});
  EXPECT_EQ(htmlRun.exitCode, kExitDone) << htmlRun.err.toStdString();
  const ProgramRun exported = quilldesk({"export", "--library", library(), "--format", "json"});
  const std::optional<Value> json = parseJSON(exported.out.toUtf8());
  ASSERT_TRUE(json) << exported.err.toStdString();
  QStringList texts;
  // Title and text are joined so that a check can find its words in either; the subject may end up
  // in the title and the amount in the text.
  for (const Value& item : (*json)["items"].toArray()) texts << item["title"].toString() + '|' + item["text"].toString();
  // Sorting makes the checks independent of the order of the export; the mail then comes first.
  texts.sort();
  // Must stop the test if it fails, since the lines below index both entries.
  ASSERT_EQ(texts.size(), 2) << texts.join('\n').toStdString();
  EXPECT_TRUE(texts[0].contains(QStringLiteral("Invoice 8")) && texts[0].contains(QStringLiteral("23,80")))
      << texts[0].toStdString();
  EXPECT_TRUE(texts[1].contains(QStringLiteral("Receipt Quokka 57,12 EUR"))) << texts[1].toStdString();
}

TEST_F(ScriptingCommandsTest, JsonImportMakesTheDocumentsAndRefusesTextThatIsNoJson) {
  // The text ends after the colon, so the object has no value and no end. "value 1" in the message
  // is the position among the values given on the command line.
  const ProgramRun broken = quilldesk({"import", "--library", library(), "--type", "json", "{\"title\": "});
  EXPECT_EQ(broken.exitCode, 1);
  EXPECT_TRUE(broken.err.startsWith(QStringLiteral("The JSON could not be read: value 1: "))) << broken.err.toStdString();
  // Holds only if the text is read to its end before the library is created.
  EXPECT_FALSE(QFileInfo::exists(library())) << "nothing is stored, not even a new library";

  // Both documents bring their own id, which the export must give back unchanged.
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

// What is refused before a library is opened says why, and makes no library.
TEST_F(ScriptingCommandsTest, NothingToImportSaysWhy) {
  // One folder inside the home folder and one outside it, so that the refusals for an empty folder
  // and for a wrong place can be told apart.
  ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("home/empty")));
  ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("outside")));
  // The outside folder holds a file that could be imported, so its place is the reason for the
  // refusal and not a lack of content.
  write(QStringLiteral("outside/a.pdf"), test::invoicePdf());
  ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("home/Other.quilldesk")));
  // An info file with an empty object is enough here for the folder to be named as a library, so
  // it is refused and not searched for documents.
  write(QStringLiteral("home/Other.quilldesk/info.json"), "{}");
  // From here on the runs take this as their home folder, which puts home/empty inside it.
  home_ = dir_.filePath(QStringLiteral("home"));
  struct Case {
    QString value;
    int exitCode;
    QString message;
  };
  const Case cases[] = {
      {"-", kExitUsage, "\"-\" (standard input) is read with --type json, mail or html"},
      {dir_.filePath(QStringLiteral("home/empty")), kExitFailed, "Nothing to import: the folders given hold no files"},
      {dir_.filePath(QStringLiteral("outside")), kExitFailed, "folders are imported from inside the home folder only"},
      {dir_.filePath(QStringLiteral("missing.pdf")), kExitFailed, "No file at "},
      {dir_.filePath(QStringLiteral("home/Other.quilldesk")), kExitFailed, "Other.quilldesk is a library, not a document"},
      {dir_.filePath(QStringLiteral("pipe.pdf")), kExitFailed, "pipe.pdf is neither a file nor a folder"},
  };
  // A named pipe that nobody writes to. Opening it for reading would block, so the program has to
  // look at the kind of file first; otherwise the run would hang until the helper's wait of 240
  // seconds ends.
  ASSERT_EQ(::mkfifo(QFile::encodeName(dir_.filePath(QStringLiteral("pipe.pdf"))).constData(), 0600), 0);
  for (const Case& c : cases) {
    const ProgramRun run = quilldesk({"import", "--library", library(), c.value});
    EXPECT_EQ(run.exitCode, c.exitCode) << c.value.toStdString();
    // The messages are parts only, since the full lines contain paths of the temporary folder.
    EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
    EXPECT_EQ(run.out, QString());
    // Checked after each row, because the rows share one library path: a library made by an early
    // row would otherwise go unnoticed or blur the later ones.
    EXPECT_FALSE(QFileInfo::exists(library()));
  }
  // A mail or HTML text that is empty, from standard input, a file or the command line.
  const QString empty = write(QStringLiteral("empty.eml"), QByteArray());
  // The last row has a good first value and an empty second one. The count starts at 1, so the
  // message says "value 2", and the good value is not imported either.
  const struct {
    QStringList arguments;
    QString message;
  } texts[] = {
      {{"--type", "mail", "-"}, "Nothing to import: standard input is empty\n"},
      {{"--type", "mail", empty}, QStringLiteral("Nothing to import: %1 is empty\n").arg(empty)},
      {{"--type", "html", "<p>A</p>", ""}, "Nothing to import: value 2 is empty\n"},
  };
  for (const auto& c : texts) {
    const ProgramRun run = quilldesk(QStringList{"import", "--library", library()} + c.arguments);
    EXPECT_EQ(run.exitCode, kExitFailed) << c.arguments.join(' ').toStdString();
    // Compared whole, including the newline: one line and nothing else may appear on stderr.
    EXPECT_EQ(run.err, c.message) << run.err.toStdString();
    EXPECT_EQ(run.out, QString());
    EXPECT_FALSE(QFileInfo::exists(library()));
  }
}

TEST_F(ScriptingCommandsTest, FailuresEndNonZeroWithTheirLines) {
  const QString empty = write(QStringLiteral("empty.pdf"), QByteArray());
  const QString unsupported = write(QStringLiteral("notes.xyz"), "plain words");
  const QString invoice = write(QStringLiteral("invoice.pdf"), test::invoicePdf());
  struct Case {
    QStringList files;
    int exitCode;
    QString out;
    QString line;
  };
  // The exit code depends on the mix: kExitFailed if no file got in, kExitSomeFailed if some did.
  // The rows share a library, so notes.xyz is tried twice; as the first refusal stored nothing, it
  // gets the same message again. The invoice may occur in one row only, or it would be refused as
  // a duplicate.
  const Case cases[] = {
      {{empty}, kExitFailed, "0 documents imported, 1 refused\n", "empty.pdf: File has no content"},
      {{unsupported}, kExitFailed, "0 documents imported, 1 refused\n", "notes.xyz: Unsupported file type"},
      {{unsupported, invoice}, kExitSomeFailed, "1 document imported, 1 refused\n", "notes.xyz: Unsupported file type"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = quilldesk(QStringList{"import", "--library", library()} + c.files);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.files.join(' ').toStdString();
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.line + QLatin1Char('\n')) << "one line per refused file, the rest in the log file";
  }
}

// A PDF that does not open is kept as the document's file: imported, and named on stderr.
TEST_F(ScriptingCommandsTest, APdfKeptWithoutItsTextIsNamedOnStderr) {
  // Has the header of a PDF but none of its objects, so it is taken for a PDF and fails only when
  // opened.
  const QString broken = write(QStringLiteral("broken.pdf"), "%PDF-1.4\nnot a PDF at all\n");
  const QString invoice = write(QStringLiteral("invoice.pdf"), test::invoicePdf());
  const ProgramRun run = quilldesk({"import", "--library", library(), invoice, broken});
  // Both files are stored, so the run is a full success; the line on stderr is a notice and does
  // not change the exit code.
  EXPECT_EQ(run.exitCode, kExitDone) << run.err.toStdString();
  EXPECT_EQ(run.out, QStringLiteral("2 documents imported\n"));
  // The whole text is compared, so the good invoice must add no line of its own.
  EXPECT_EQ(run.err, QStringLiteral("broken.pdf: PDF cannot be opened; it is kept as it is, without recognised text\n"));
}

// A file the user may not read is refused for that, not as a file without content. Root
// reads every file, so as root the program runs as nobody.
TEST_F(ScriptingCommandsTest, AFileThatCannotBeReadIsRefusedForThat) {
  // A folder apart from the fixture's, since the program may run here as another user, who could
  // not enter the owner-only folder that QTemporaryDir makes.
  QTemporaryDir shared;
  ASSERT_TRUE(shared.isValid());
  const auto everyone = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
  // The other user needs to enter the folder and to create the library in it, hence write and
  // execute rights for others.
  ASSERT_TRUE(QFile::setPermissions(shared.path(), everyone));
  for (const char* folder : {"config", "data", "runtime"}) ASSERT_TRUE(QDir(shared.path()).mkdir(QString::fromLatin1(folder)));
  const QString secret = shared.filePath(QStringLiteral("secret.pdf"));
  QFile file(secret);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(test::invoicePdf());
  file.close();
  // Rights are taken away only after writing. The folder stays readable, so the file is found and
  // fails on opening, not as a missing file.
  ASSERT_TRUE(QFile::setPermissions(secret, {}));
  QStringList command{QStringLiteral(QUILLDESK_PROGRAM), "import", "--library", shared.filePath("L.quilldesk"), secret};
  // With root's rights the file would open in spite of its missing permissions and the test would
  // check nothing.
  if (::geteuid() == 0) {
    for (const char* folder : {"config", "data", "runtime"})
      ASSERT_EQ(::chown(QFile::encodeName(shared.filePath(QString::fromLatin1(folder))).constData(), 65534, 65534), 0);
    // setpriv changes user and group and then becomes the program, so the exit code and the output
    // read below are the program's own. Clearing the groups drops root's supplementary groups,
    // which would otherwise be kept.
    command = QStringList{"setpriv", "--reuid", "65534", "--regid", "65534", "--clear-groups"} + command;
  }
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Home, settings, data, runtime and cache all point into the shared folder, because the changed
  // user has no access to the folders of the user who runs the test.
  environment.insert(QStringLiteral("HOME"), shared.path());
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), shared.filePath(QStringLiteral("config")));
  environment.insert(QStringLiteral("XDG_DATA_HOME"), shared.filePath(QStringLiteral("data")));
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), shared.filePath(QStringLiteral("runtime")));
  environment.insert(QStringLiteral("XDG_CACHE_HOME"), shared.filePath(QStringLiteral("data/cache")));
  environment.insert(QStringLiteral("QUILLDESK_DEFAULTS_FILE"), shared.filePath(QStringLiteral("config/defaults.ini")));
  process.setProcessEnvironment(environment);
  // The first entry is either the program or setpriv; the rest are its arguments in both cases.
  process.start(command.first(), command.mid(1));
  ASSERT_TRUE(process.waitForFinished(60000));
  EXPECT_EQ(process.exitCode(), kExitFailed);
  EXPECT_EQ(process.readAllStandardOutput(), "0 documents imported, 1 refused\n");
  const QString err = QString::fromUtf8(process.readAllStandardError());
  // The reason at the end is the system's own text for a denied access, and the message stands
  // alone on stderr.
  EXPECT_EQ(err, QStringLiteral("secret.pdf: The file could not be read: Permission denied\n")) << err.toStdString();
}

TEST_F(ScriptingCommandsTest, JsonImportCountsWhatItStoredAndRefused) {
  struct Case {
    QString json;
    int exitCode;
    QString out;
    QStringList refusals;
  };
  // The order of the rows matters, as they share a library. The third row stores the id ending in
  // x; the fourth repeats it and adds y, so one is refused as a duplicate and one imported. A lone
  // value is reported as "value 1", while the members of an array also get an item number, counted
  // from 1.
  const Case cases[] = {
      {"42", kExitFailed, "0 documents imported, 1 refused\n", {"value 1: not a document object"}},
      {"[1,2]", kExitFailed, "0 documents imported, 2 refused\n",
       {"value 1 item 1: not a document object", "value 1 item 2: not a document object"}},
      {R"([{"id": "0000000000000000000000000x"}, "x"])", kExitSomeFailed, "1 document imported, 1 refused\n",
       {"value 1 item 2: not a document object"}},
      {R"([{"id": "0000000000000000000000000x"}, {"id": "0000000000000000000000000y"}])", kExitSomeFailed,
       "1 document imported, 1 refused\n", {"0000000000000000000000000x: Already in the library"}},
  };
  for (const Case& c : cases) {
    const ProgramRun run = quilldesk({"import", "--library", library(), "--type", "json", c.json});
    EXPECT_EQ(run.exitCode, c.exitCode) << c.json.toStdString() << run.err.toStdString();
    EXPECT_EQ(run.out, c.out) << c.json.toStdString();
    // Each refusal is looked for by itself, so the order of the lines and further text around them
    // do not matter.
    for (const QString& refusal : c.refusals) EXPECT_TRUE(run.err.contains(refusal)) << run.err.toStdString();
  }
}

// Objects of several import batches: read and imported piece by piece, an id met again in a
// later batch refused as a duplicate, and a text broken after many objects stores none of them.
TEST_F(ScriptingCommandsTest, JsonImportOfManyObjectsStoresAllOrNothingOfTheText) {
  // Large enough for several batches with a remainder, so the last batch is not a full one.
  constexpr int kObjects = 1201;
  QByteArray items;
  // The ids are the index padded with zeros to 26 digits, so each is distinct and can be
  // predicted. A comma goes before each object but the first, which leaves the list ready to be
  // put between brackets.
  for (int i = 0; i < kObjects; ++i)
    items += QStringLiteral(R"(%1{"id": "%2", "title": "Document %3"})")
                 .arg(i ? QStringLiteral(",") : QString())
                 .arg(i, 26, 10, QLatin1Char('0'))
                 .arg(i)
                 .toUtf8();
  // Has the id of the object with index 7, from the start of the list, while it stands itself at
  // the very end.
  const QByteArray repeated = R"(, {"id": "00000000000000000000000007", "title": "Again"})";
  const QString broken = write(QStringLiteral("broken.json"), "[" + items + ", {\"id\": ");
  // The first value is complete and the second breaks off after 1201 good objects. Neither may be
  // stored, so both values must be read through before the import begins. For a value that names a
  // file the message gives its path instead of a position.
  const ProgramRun refused = quilldesk({"import", "--library", library(), "--type", "json", R"({"title": "Good"})", broken});
  EXPECT_EQ(refused.exitCode, kExitFailed);
  EXPECT_TRUE(refused.err.startsWith(QStringLiteral("The JSON could not be read: ") + broken + ": unexpected end of text"))
      << refused.err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(library())) << "nothing is stored, not even a new library";

  // The objects may also stand under "items" in an outer object, the key under which the export
  // writes them.
  const ProgramRun imported = quilldesk({"import", "--library", library(), "--type", "json", "-"},
                                        R"({"entity": "DocumentSchema", "items": [)" + items + repeated + "]}");
  // 1201 objects are stored and the repeated one is refused, so the run is a partial success.
  EXPECT_EQ(imported.exitCode, kExitSomeFailed) << imported.err.toStdString();
  EXPECT_EQ(imported.out, QStringLiteral("%1 documents imported, 1 refused\n").arg(kObjects));
  EXPECT_TRUE(imported.err.contains(QStringLiteral("00000000000000000000000007: Already in the library")))
      << imported.err.toStdString();

  // The stray "5}" breaks the text after the complete list. The leading object without an id is
  // what makes the check work: the others are in the library already and would be refused anyway,
  // but "New" would raise the count to 1202 if it were stored before the error is met.
  const ProgramRun again = quilldesk({"import", "--library", library(), "--type", "json",
                                      write(QStringLiteral("again.json"), "[{\"title\": \"New\"}, " + items + ", 5}]")});
  EXPECT_EQ(again.exitCode, kExitFailed);
  const ProgramRun exported = quilldesk({"export", "--library", library(), "--format", "json"});
  const std::optional<Value> json = parseJSON(exported.out.toUtf8());
  ASSERT_TRUE(json) << exported.err.toStdString();
  EXPECT_EQ((*json)["items"].size(), size_t(kObjects)) << "the broken text added nothing";
}

TEST_F(ScriptingCommandsTest, DashReadsStandardInputAndTheLibraryUsedLastServes) {
  // The settings folder is fresh, so no library has been used yet. This run must come before the
  // import, which changes that.
  const ProgramRun none = quilldesk({"export", "--format", "json"});
  EXPECT_EQ(none.exitCode, kExitFailed);
  EXPECT_TRUE(none.err.contains(QStringLiteral("no library given and none used yet"))) << none.err.toStdString();

  // Besides storing the document, this run leaves the library's path in the settings, where the
  // next process finds it.
  const ProgramRun imported = quilldesk({"import", "--library", library(), "--type", "json", "-"},
                                        R"({"title": "Piped from standard input"})");
  ASSERT_EQ(imported.exitCode, kExitDone) << imported.err.toStdString();
  EXPECT_EQ(imported.out, QStringLiteral("1 document imported\n"));

  // No --library: the document can be found only through the path remembered from the import, as
  // each run is a process of its own.
  const ProgramRun exported = quilldesk({"export", "--format", "json"});
  ASSERT_EQ(exported.exitCode, kExitDone) << exported.err.toStdString();
  EXPECT_TRUE(exported.out.contains(QStringLiteral("\"Piped from standard input\""))) << exported.out.toStdString();
}

TEST_F(ScriptingCommandsTest, OnlyImportMakesALibrary) {
  // Two parent folders are missing as well. The check below looks at the topmost one, so a folder
  // created on the way would be noticed even if the library itself were not.
  const QString mistyped = dir_.filePath(QStringLiteral("no/such/L.quilldesk"));
  const ProgramRun exported = quilldesk({"export", "--library", mistyped});
  EXPECT_EQ(exported.exitCode, kExitFailed);
  EXPECT_EQ(exported.err.trimmed(), QStringLiteral("no library at ") + mistyped);
  // Opening a library directly must behave like the export: it fails with the same words and
  // creates nothing.
  const ProgramRun opened = quilldesk({"--open", mistyped, "--dump-state", "--quit"});
  EXPECT_EQ(opened.exitCode, 1);
  EXPECT_TRUE(opened.err.contains(QStringLiteral("no library at ") + mistyped)) << opened.err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(dir_.filePath(QStringLiteral("no"))));
  // A folder that holds no library is said to be none, and nothing is written there.
  const QString plain = dir_.filePath(QStringLiteral("plain"));
  ASSERT_TRUE(QDir().mkpath(plain));
  // The folder exists, so the message differs from that for a missing path: the library could not
  // be opened there.
  const ProgramRun intoFolder = quilldesk({"export", "--library", plain});
  EXPECT_EQ(intoFolder.exitCode, kExitFailed);
  EXPECT_EQ(intoFolder.err, QStringLiteral("The library %1 could not be opened: no library there (its info file is "
                                           "missing or not a library's) (invalidFormat)\n").arg(plain));
  // No lock file, database or info file may be left behind by the attempt.
  EXPECT_TRUE(QDir(plain).isEmpty());
}

TEST_F(ScriptingCommandsTest, AnOptionTheFormatHasNoUseForWritesNothing) {
  // With a library that exists and has a document, the unsuitable option is the one reason left
  // for the export to fail.
  ASSERT_EQ(quilldesk({"import", "--library", library(), "--type", "json", R"({"id": "a"})"}).exitCode, 0);
  const QString out = dir_.filePath(QStringLiteral("out.json"));
  const ProgramRun run = quilldesk({"export", "--library", library(), "--format", "json", "--out", out});
  EXPECT_EQ(run.exitCode, kExitUsage);
  // The options are checked before the export starts; otherwise the JSON could already be on
  // standard output when the error is reported.
  EXPECT_EQ(run.out, QString()) << "nothing exported";
  EXPECT_TRUE(run.err.startsWith(QStringLiteral("--format json takes no --out"))) << run.err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(out));
}

TEST_F(ScriptingCommandsTest, CommandsWithoutAWindowNeedNoDisplay) {
  ASSERT_EQ(quilldesk({"import", "--library", library(), "--type", "json", R"({"id": "a"})"}).exitCode, 0);
  // Set after the import, so the library is made in the normal way and the runs below go without a
  // display.
  display_ = false;
  EXPECT_EQ(quilldesk({"--help"}).exitCode, 0);
  EXPECT_EQ(quilldesk({"--version"}).exitCode, 0);
  // Prints the state and quits, so it needs no window even though it opens a library.
  const ProgramRun dumped = quilldesk({"--open", library(), "--dump-state", "--quit"});
  EXPECT_EQ(dumped.exitCode, 0) << dumped.err.toStdString();
  EXPECT_TRUE(dumped.out.contains(QStringLiteral("documents: 1"))) << dumped.out.toStdString();
  // The same library without --dump-state and --quit would stay open in a window, so here the
  // missing display is an error.
  const ProgramRun held = quilldesk({"--open", library()});
  EXPECT_EQ(held.exitCode, 1);
  EXPECT_TRUE(held.err.contains(QStringLiteral("needs a display"))) << held.err.toStdString();
  struct Case {
    QStringList arguments;
    int exitCode;
    QString err;
  };
  // The first two rows would show the window. The others show that usage errors and help are dealt
  // with before a display is asked for: they give their own message, not the one about the
  // display. An empty text in the last row stands for an empty stderr.
  const Case cases[] = {
      {{}, 1, "quilldesk shows its window and needs a display"},
      {{write(QStringLiteral("invoice.pdf"), test::invoicePdf())}, 1, "quilldesk shows its window and needs a display"},
      {{"--bogus"}, kExitUsage, "Unknown option 'bogus'"},
      {{"--dump-state"}, kExitUsage, "Nothing to do: give --open PACKAGE."},
      {{"--help-all"}, kExitDone, ""},
  };
  for (const Case& c : cases) {
    const ProgramRun run = quilldesk(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments.join(' ').toStdString() << run.err.toStdString();
    // The empty text needs its own branch, because contains("") is true for any output and would
    // check nothing.
    EXPECT_TRUE(c.err.isEmpty() ? run.err.isEmpty() : run.err.contains(c.err)) << run.err.toStdString();
  }
}

TEST_F(ScriptingCommandsTest, EveryCommandHasItsHelp) {
  struct Case {
    QStringList arguments;
    QString start;
    QString mentions;
  };
  // Help must win wherever it stands. In the rows with --title Q1 or --verbose it follows other
  // options and is still answered, without the command being carried out.
  const Case cases[] = {
      {{"--help"}, "Usage:", "quilldesk report [--library PKG]"},
      {{"import", "--help"}, "Usage: quilldesk import", "Exit codes: 0 all imported"},
      {{"export", "--help"}, "Usage:\n  quilldesk export", "Examples:"},
      {{"report", "--help"}, "Usage: quilldesk report", "Examples:"},
      {{"report", "--title", "Q1", "--help"}, "Usage: quilldesk report", "--attach WHAT"},
      {{"watch", "--verbose", "--help"}, "Usage:\n  quilldesk watch", "Examples:"},
      {{"scan", "--verbose", "--help"}, "Usage: quilldesk scan", "Examples:"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = quilldesk(c.arguments);
    EXPECT_EQ(run.exitCode, 0) << c.arguments.join(' ').toStdString();
    // The help goes to standard output, since it was asked for; the start of the text tells which
    // command it belongs to.
    EXPECT_TRUE(run.out.startsWith(c.start)) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(c.mentions)) << run.out.toStdString();
  }
}

// `quilldesk export > backup.json` on a full disk must not end as a success.
TEST_F(ScriptingCommandsTest, AnExportThatCannotBeWrittenToStandardOutputFails) {
  ASSERT_EQ(quilldesk({"import", "--library", library(), "--type", "json", R"({"title": "Paper"})"}).exitCode, 0);
  // The second, empty entry takes the default format, so two different writers are tested.
  for (const QStringList& format : {QStringList{"--format", "json"}, QStringList{}}) {
    // The process is set up by hand because the helper collects standard output, while here it has
    // to go to a device. Settings and runtime folder are the same as in the helper.
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.filePath(QStringLiteral("runtime")));
    process.setProcessEnvironment(environment);
    // On Linux each write to /dev/full fails with "no space left on device", which stands in for a
    // full disk. With buffered output the error may show only at the final flush, so the program
    // has to check that too.
    process.setStandardOutputFile(QStringLiteral("/dev/full"));
    process.start(QStringLiteral(QUILLDESK_PROGRAM), QStringList{"export", "--library", library()} + format);
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), kExitFailed) << format.join(' ').toStdString();
    EXPECT_TRUE(QString::fromUtf8(process.readAllStandardError())
                    .contains(QStringLiteral("The export could not be written to standard output")));
  }
}

TEST_F(ScriptingCommandsTest, ExportOfTagsIsTypedAndAPlistByDefault) {
  ASSERT_EQ(quilldesk({"import", "--library", library(), "--type", "json", R"({"id": "a"})"}).exitCode, 0);
  // Neither --format nor --file is given: the format is the default and the output goes to
  // standard output.
  const ProgramRun run = quilldesk({"export", "--library", library(), "--entity", "TagSchema"});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(run.out.contains(QStringLiteral("<plist version=\"1.0\">")));
  // The type tells a reader which kind of records the list holds.
  EXPECT_TRUE(run.out.contains(QStringLiteral("<key>type</key>")));
  EXPECT_TRUE(run.out.contains(QStringLiteral("<string>tags</string>")));
}

// The export on standard output is written a page of records at a time; its bytes are those
// of the export written whole into a file, for documents and for the typed exports alike.
TEST_F(ScriptingCommandsTest, StreamedJsonExportHasTheBytesOfTheWholeExport) {
  // The first document brings a contact and a tag, so the input has something for the typed
  // exports as well as for documents.
  ASSERT_EQ(quilldesk({"import", "--library", library(), "--type", "json",
                       R"([{"title": "Paper", "contact": "ACME", "tags": [{"title": "Q1"}]}, {"title": "Toner"}])"})
                .exitCode,
            0);
  for (const char* entity : {"DocumentSchema", "TagSchema", "ContactSchema"}) {
    // One file for each kind, so a run that writes nothing cannot pass with the file of the round
    // before.
    const QString file = dir_.filePath(QStringLiteral("whole-%1.json").arg(QLatin1String(entity)));
    const ProgramRun streamed = quilldesk({"export", "--library", library(), "--entity", entity, "--format", "json"});
    // With --file the export goes to the file and to standard output as well, which is why
    // whole.out can be compared below.
    const ProgramRun whole =
        quilldesk({"export", "--library", library(), "--entity", entity, "--format", "json", "--file", file});
    ASSERT_EQ(streamed.exitCode, 0) << streamed.err.toStdString();
    ASSERT_EQ(whole.exitCode, 0) << whole.err.toStdString();
    EXPECT_TRUE(parseJSON(streamed.out.toUtf8())) << entity;
    // Standard output ends with a newline that the file does not have. A file that cannot be read
    // counts as empty and so fails the comparison instead of stopping the test.
    EXPECT_EQ(streamed.out.toUtf8(), readWholeFile(file).value_or(QByteArray()) + '\n') << entity;
    EXPECT_EQ(streamed.out, whole.out) << entity;
  }
}

TEST_F(ScriptingCommandsTest, ALibraryOpenInAnotherInstanceIsRefused) {
  ASSERT_EQ(quilldesk({"import", "--library", library(), "--type", "json", R"({"id": "a"})"}).exitCode, 0);
  QProcess holder;
  // The log line is awaited on one channel; merging makes it arrive there whether the program
  // writes it to standard output or to standard error.
  holder.setProcessChannelMode(QProcess::MergedChannels);
  // Without --quit this process keeps the library open until it is killed. It gets the test's own
  // environment, with none of the fixture's folders.
  holder.start(QStringLiteral(QUILLDESK_PROGRAM), {"--open", library(), "--verbose"});
  ASSERT_TRUE(holder.waitForStarted());
  // Opened once its first log line about the finished reading is out.
  QByteArray log;
  while (!log.contains("did read") && holder.waitForReadyRead(30000)) log += holder.readAll();
  // The loop also ends when nothing arrives for 30 seconds or the process is gone, so the line has
  // to be looked for once more. Without it the library might not be held yet and the import below
  // could succeed.
  ASSERT_TRUE(log.contains("did read")) << log.toStdString();
  const QString invoice = write(QStringLiteral("invoice.pdf"), test::invoicePdf());
  const ProgramRun run = quilldesk({"import", "--library", library(), invoice});
  // Stopped before the results are checked, and waited for, so that the process is gone before its
  // QProcess object and the temporary folder are destroyed.
  holder.kill();
  holder.waitForFinished();
  EXPECT_EQ(run.exitCode, kExitFailed);
  EXPECT_TRUE(run.err.contains(QStringLiteral("is it open in another Quilldesk?"))) << run.err.toStdString();
}

TEST(ScriptingCommandLineTest, BadArgumentsAreRefusedClearly) {
  struct Case {
    QStringList arguments;
    QString message;
  };
  // The rows cover missing values, values outside a fixed list, and options that do not belong to
  // the chosen format or entity. The expected text is only the start of the message. Two rows join
  // option and value by "=", which must lead to the same check as the separate form, and "-" is no
  // output path for the formats that write a file.
  const Case cases[] = {
      {{"import"}, "Nothing to import given"},
      {{"import", "--type", "fax", "a.pdf"}, "--type must be one of url, path, json, mail, html"},
      {{"import", "--library"}, "--library needs a value"},
      {{"export", "--date-type", "uid); DROP"}, "--date-type must be one of"},
      {{"export", "--from", "yesterday"}, "--from needs a date like 2024-03-15, not yesterday"},
      {{"export", "--entity", "Secrets"}, "--entity must be one of"},
      {{"export", "--format", "json", "--out", "x.json"},
       "--format json takes no --out: it writes to standard output, and also to --file FILE"},
      {{"export", "--out", "x.plist"}, "--format plist takes no --out"},
      {{"export", "--format", "xlsx", "--out", "a.xlsx", "--file", "b.xlsx"}, "--format xlsx takes no --file: it writes to --out PATH"},
      {{"export", "--format", "pdf", "--out", "a.pdf", "--grouped"}, "--format pdf takes no --grouped"},
      {{"export", "--format", "pdf", "--out", "a.pdf", "--columns", "c.json"}, "--format pdf takes no --columns"},
      {{"export", "--format", "datev", "--out", "d.zip", "--sign"}, "--format datev takes no --sign"},
      {{"export", "--format", "csv", "--out", "a.csv", "--paper", "A4"}, "--format csv takes no --paper"},
      {{"export", "--format", "csv", "--out", "-"}, "--format csv writes a file: give --out PATH (json and plist go to"},
      {{"export", "--format=zip", "--out=-"}, "--format zip writes a file: give --out PATH"},
      {{"export", "--format", "xlsx", "--out", "a.xlsx", "--outputs", "csv"}, "--format xlsx takes no --outputs"},
      {{"export", "--format", "json", "--pdf-mode", "single"}, "--format json takes no --pdf-mode"},
      {{"export", "--entity", "TagSchema", "--paid"}, "--paid selects documents; --entity TagSchema exports all"},
      {{"export", "--entity", "ContactSchema", "--from", "2024-01-01"}, "--from selects documents"},
  };
  for (const Case& c : cases) {
    const std::optional<ScriptingCommand> command = parseScriptingCommand(c.arguments);
    // An empty result would mean that the arguments are no scripting command at all. A bad command
    // is something else: it yields a result that holds a CommandLineError.
    ASSERT_TRUE(command);
    const auto* error = std::get_if<CommandLineError>(&*command);
    ASSERT_TRUE(error) << c.arguments.join(' ').toStdString();
    EXPECT_TRUE(error->message.startsWith(c.message)) << error->message.toStdString();
  }
  // Arguments that begin with an option are left to the rest of the program, and no error is
  // reported for them.
  EXPECT_FALSE(parseScriptingCommand({"--open", "L.quilldesk"}));
  // Each format with every option it takes.
  for (const QStringList& arguments : {QStringList{"export", "--format", "json", "--file", "a.json", "--paid"},
                                       QStringList{"export", "--format", "xlsx", "--out", "a", "--grouped", "--sign",
                                                   "--columns", "c"},
                                       QStringList{"export", "--format", "pdf", "--out", "a", "--stamped", "--duplex",
                                                   "--paper", "A4"},
                                       QStringList{"export", "--format", "zip", "--out", "a", "--outputs", "pdf",
                                                   "--pdf-mode", "single", "--grouped", "--sign", "--stamped",
                                                   "--duplex", "--paper", "A4", "--columns", "c"},
                                       QStringList{"export", "--entity", "TagSchema", "--format", "json"}})
    EXPECT_TRUE(std::holds_alternative<ExportCommand>(*parseScriptingCommand(arguments))) << arguments.join(' ').toStdString();
}

TEST(ScriptingCommandLineTest, TheProgressLineCountsWhatIsDoneAndNamesTheFileBegunLast) {
  struct Case {
    int imported, failed, duplicates;
    QString current;
    QString line;
  };
  // The files done are the sum of the three counts: 2 imported, 1 failed and 1 duplicate give 4 of
  // 7, while the brackets name the imported ones alone. A file name may take 32 characters: the
  // one with 36 is cut to 31 and an ellipsis, the one with exactly 32 stays whole. Without a
  // current file the colon is left out.
  const Case cases[] = {
      {0, 0, 0, "", "0 of 7 files done (0 imported)"},
      {2, 1, 1, "b.pdf", "4 of 7 files done (2 imported): b.pdf"},
      {7, 0, 0, "an invoice with a long name 2024.pdf", QStringLiteral("7 of 7 files done (7 imported): an invoice with a long name 202\u2026")},
      {0, 0, 0, "exactly thirty-two characters.pd", "0 of 7 files done (0 imported): exactly thirty-two characters.pd"},
  };
  for (const Case& c : cases) {
    // A new session for each row, since the counts only grow.
    VXImportSession session;
    // The counts are reached through the calls an import makes, one for each file, because the
    // line is worked out from the session.
    for (int i = 0; i < c.imported; ++i) session.addImported();
    for (int i = 0; i < c.failed; ++i) session.addErrorMessage(QStringLiteral("x: failed"));
    for (int i = 0; i < c.duplicates; ++i) session.addDuplicateMessage(QStringLiteral("y: Already in the library"));
    session.setCurrentItem(c.current);
    EXPECT_EQ(importProgressText(session, 7).toStdString(), c.line.toStdString());
  }
}

TEST(ScriptingCommandLineTest, ExportOptionsAreRead) {
  // Values after the option or joined to it by "=".
  for (const QStringList& arguments :
       {QStringList{"export", "--paid", "--mark", "--date-type", "paymentDate", "--from", "2024-01-01", "--to",
                    "2024-12-31", "--format", "json", "--file", "out.json"},
        QStringList{"export", "--paid", "--mark", "--date-type=paymentDate", "--from=2024-01-01", "--to", "2024-12-31",
                    "--format=json", "--file=out.json"}}) {
    const std::optional<ScriptingCommand> command = parseScriptingCommand(arguments);
    ASSERT_TRUE(command);
    ASSERT_TRUE(std::holds_alternative<ExportCommand>(*command)) << arguments.join(' ').toStdString();
    const auto& exportCommand = std::get<ExportCommand>(*command);
    EXPECT_TRUE(exportCommand.paid && exportCommand.mark && exportCommand.json);
    // Was not among the arguments and must stay off, even though --mark is given.
    EXPECT_FALSE(exportCommand.confirmed);
    EXPECT_EQ(exportCommand.dateType, QStringLiteral("paymentDate"));
    // The dates are already parsed here, so a text that is no date is refused by the parser and
    // not later by the export.
    EXPECT_EQ(exportCommand.from, QDate(2024, 1, 1));
    EXPECT_EQ(exportCommand.to, QDate(2024, 12, 31));
    EXPECT_EQ(exportCommand.file, QStringLiteral("out.json"));
  }
  // An "=" separates only an option from its value. The one inside the JSON text belongs to the
  // value, which must come through unsplit.
  const std::optional<ScriptingCommand> import =
      parseScriptingCommand({"import", "--library=L.quilldesk", "--type=json", R"({"title": "a=b"})"});
  ASSERT_TRUE(import && std::holds_alternative<ImportCommand>(*import));
  EXPECT_EQ(std::get<ImportCommand>(*import).library, QStringLiteral("L.quilldesk"));
  EXPECT_EQ(std::get<ImportCommand>(*import).type, QStringLiteral("json"));
  EXPECT_EQ(std::get<ImportCommand>(*import).values, QStringList{R"({"title": "a=b"})"});
}

}  // namespace
}  // namespace qd
