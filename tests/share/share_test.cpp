// The import package the share program writes, and its hand-off to a running instance.

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QDBusReply>

#include <csignal>

#include "app/delegate/application_service.h"
#include "app/delegate/single_instance.h"
#include "delegate_fixture.h"
#include "library/property_list.h"
#include "library/vx_ledra_library.h"
#include "library/window/vx_ledra_window_controller.h"
#include "library/window/vx_library_window.h"
#include "platform/kit/atomic_file.h"
#include "platform/kit/user_defaults.h"
#include "share/import_package_writer.h"
#include "share/share_program.h"
#include "text_pdf.h"

namespace qd::testing {
namespace {

// Each test gets its own temporary folder, which QTemporaryDir removes with the fixture. Input
// files lie directly in it, and written() puts its packages under its "share" subfolder, so input
// and output never mix.
class Share : public ::testing::Test {
 protected:
  // The parent folder is made first, so a name may hold subfolders: "a/scan.pdf" creates "a" and
  // then the file. The returned path is ready to use as a share argument.
  QString file(const QString& name, const QByteArray& bytes) {
    const QString path = dir_.filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    writeFileAtomically(path, bytes);
    return path;
  }
  // The package's Info.plist and the names in its Files folder.
  std::pair<Value, QStringList> written(const QStringList& arguments, const QString& note = QStringLiteral("typed")) {
    QString error;
    const std::optional<WrittenPackage> package =
        writeImportPackage(dir_.filePath(QStringLiteral("share")), sharedItemsOf(arguments), note, &error);
    EXPECT_TRUE(package) << error.toStdString();
    // EXPECT_TRUE records a failure but lets the function go on, so this return is what keeps the
    // empty optional from being dereferenced. ASSERT_TRUE can't be used here, since it needs a
    // function that returns void.
    if (!package) return {};
    EXPECT_TRUE(package->path.endsWith(QLatin1String("-ledra-package")));
    std::optional<QByteArray> bytes = readWholeFile(package->path + QStringLiteral("/Info.plist"));
    // Sorted by name, so that tests can compare the whole list. Such a comparison also fails on a
    // file too many, not just on a missing one.
    const QStringList names = QDir(package->path + QStringLiteral("/Files")).entryList(QDir::Files, QDir::Name);
    // A plist that can't be read or parsed becomes a default Value, so the trouble shows in the
    // caller's checks of its keys.
    return {bytes ? readPropertyList(*bytes).value_or(Value()) : Value(), names};
  }
  QTemporaryDir dir_;
};

TEST_F(Share, APdfKeepsItsNameAndIsTypedAsPdf) {
  const auto [info, names] = written({file(QStringLiteral("Invoice.pdf"), qd::test::textPdf({QStringLiteral("x")}))});
  EXPECT_EQ(names, QStringList{QStringLiteral("Invoice.pdf")});
  EXPECT_EQ(info[QStringLiteral("note")].toString(), QStringLiteral("typed"));
  EXPECT_TRUE(info[QStringLiteral("urls")].toArray().empty());
  const Value& item = info[QStringLiteral("items")].toArray().at(0);
  EXPECT_EQ(item[QStringLiteral("identifier")].toString(), QStringLiteral("com.adobe.pdf"));
  EXPECT_EQ(item[QStringLiteral("extension")].toString(), QStringLiteral("pdf"));
  EXPECT_EQ(item[QStringLiteral("registeredTypeIdentifiers")].toArray().at(0).toString(), QStringLiteral("com.adobe.pdf"));
}

// The same link is passed twice on purpose. "urls" holds each address once, while "items" keeps
// one entry per argument: two arguments give one url and two items.
TEST_F(Share, AWebLinkGivesNoFileAndIsListedOnceHoweverOftenShared) {
  const auto [info, names] = written({QStringLiteral("https://example.com/bill"), QStringLiteral("https://example.com/bill")});
  EXPECT_TRUE(names.isEmpty());
  ASSERT_EQ(info[QStringLiteral("urls")].toArray().size(), 1u);
  EXPECT_EQ(info[QStringLiteral("urls")].toArray()[0].toString(), QStringLiteral("https://example.com/bill"));
  ASSERT_EQ(info[QStringLiteral("items")].toArray().size(), 2u);
  EXPECT_EQ(info[QStringLiteral("items")].toArray()[0][QStringLiteral("identifier")].toString(), QStringLiteral("public.url"));
  EXPECT_EQ(info[QStringLiteral("items")].toArray()[0][QStringLiteral("extension")].toString(), QString());
}

// The name carries no extension, so only the content, mail headers followed by a blank line, can
// tell the type. The stored copy gains ".eml" while keeping the base name "message".
TEST_F(Share, AMailMessageWithoutExtensionIsStoredAsEml) {
  const auto [info, names] = written({file(QStringLiteral("message"),
                                           "From: anna@example.com\nTo: me@example.com\nSubject: Bill\n"
                                           "Date: Fri, 15 Mar 2024 10:00:00 +0100\nMIME-Version: 1.0\n\nSee attached.\n")});
  EXPECT_EQ(names, QStringList{QStringLiteral("message.eml")});
  EXPECT_EQ(info[QStringLiteral("items")].toArray()[0][QStringLiteral("identifier")].toString(), QStringLiteral("com.apple.mail.email"));
}

// An unsupported file does not make the share fail: written() still expects a package. The file is
// not copied, and its entry in "items" stays with an empty identifier.
TEST_F(Share, AnUnsupportedTypeLeavesOnlyItsItemEntry) {
  const auto [info, names] = written({file(QStringLiteral("notes.txt"), "just text\n")});
  EXPECT_TRUE(names.isEmpty());
  ASSERT_EQ(info[QStringLiteral("items")].toArray().size(), 1u);
  EXPECT_EQ(info[QStringLiteral("items")].toArray()[0][QStringLiteral("identifier")].toString(), QString());
}

TEST_F(Share, TwoFilesOfOneNameGiveTwoFiles) {
  // Both files hold the same bytes, so the test also shows that equal content is not merged into
  // one file.
  const QByteArray pdf = qd::test::textPdf({QStringLiteral("scan")});
  const auto [info, names] = written({file(QStringLiteral("a/scan.pdf"), pdf), file(QStringLiteral("b/scan.pdf"), pdf)});
  // The name with the suffix comes first because '-' sorts before '.' in character order. The
  // extra parentheses keep the macro from splitting the braced list at its comma. Which source
  // file got the suffix is not checked.
  EXPECT_EQ(names, (QStringList{QStringLiteral("scan-2.pdf"), QStringLiteral("scan.pdf")}));
}

TEST_F(Share, AMissingFileFailsAndLeavesNoPackage) {
  QString error;
  // The path is inside the temporary folder but was never written, so the copy has no source to
  // read.
  EXPECT_FALSE(writeImportPackage(dir_.filePath(QStringLiteral("share")), sharedItemsOf({dir_.filePath("gone.pdf")}),
                                  kDefaultShareNote, &error));
  EXPECT_TRUE(error.startsWith(QStringLiteral("No file at")));
  // Checks for leftovers of a half-written package. Listing a folder that doesn't exist also gives
  // an empty list, so the check holds whether or not "share" was created.
  EXPECT_TRUE(QDir(dir_.filePath(QStringLiteral("share"))).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST_F(Share, CancelEndsWithTwoAndWritesNothing) {
  // Set in this process's own environment, because runShareProgram is called here as a function
  // and not as a child. It has to come before the call, and it stays set after the test.
  qputenv("XDG_CACHE_HOME", dir_.filePath(QStringLiteral("cache")).toUtf8());
  QString outText, errText;
  QTextStream out(&outText), err(&errText);
  // The lambda takes the place of the note dialog, and its empty optional means that the user
  // cancelled. The input file exists, so a missing file can't be what ends the run. Code 2 keeps a
  // cancel apart from success (0) and failure (1).
  const int code = runShareProgram({file(QStringLiteral("a.pdf"), "%PDF-1.4")},
                                   [](const QString&, int) { return std::optional<QString>(); }, out, err);
  EXPECT_EQ(code, 2);
  EXPECT_FALSE(QFileInfo::exists(sharePackageFolder()));
}

// Unlike Share, these tests run the built share program as a child process, which has to reach
// Quilldesk over the session bus or start it.
class ShareHandOff : public DelegateTest {};

// The program against an instance that runs with its library hidden: the file is imported with
// the share note, and no window comes up.
TEST_F(ShareHandOff, ARunningInstanceImportsWithTheShareNoteAndShowsNoWindow) {
  VXAppDelegate& delegate = startDelegate(false);
  ApplicationService service(delegate);
  QDBusConnection bus = QDBusConnection::sessionBus();
  // The object is registered before the name is claimed, so a client that sees the name owned also
  // finds something to call.
  ASSERT_TRUE(service.registerOn(bus));
  ASSERT_EQ(claimApplicationName(bus), InstanceRole::owner);
  delegate.applicationDidFinishLaunching(false, false);
  // The library is not assumed to be open when launching returns. The checks below dereference
  // currentLibrary(), so a null one must end the test here.
  ASSERT_TRUE(waitUntil([&] { return delegate.currentLibrary() != nullptr; }));

  const QString pdf = writeFile(QStringLiteral("other.pdf"), qd::test::textPdf({QStringLiteral("Shared receipt")}));
  QProcess share;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("XDG_CACHE_HOME"), folder_.filePath(QStringLiteral("cache")));
  share.setProcessEnvironment(env);
  share.setProcessChannelMode(QProcess::ForwardedChannels);
  share.start(QStringLiteral(QUILLDESK_SHARE_PROGRAM), {QStringLiteral("--no-dialog"), pdf});
  // QProcess::waitForFinished would block this thread, which also has to answer the child's D-Bus
  // calls. The two would then wait for each other until a timeout.
  ASSERT_TRUE(waitUntil([&] { return share.state() == QProcess::NotRunning; }));
  EXPECT_EQ(share.exitCode(), 0);
  // The program's exit doesn't prove that the import is done, so the document is waited for
  // separately.
  ASSERT_TRUE(waitUntil([&] { return documentTitles(*delegate.currentLibrary()).size() == 1; }));
  EXPECT_EQ(documentNotes(*delegate.currentLibrary()), QStringList{kDefaultShareNote});
  EXPECT_FALSE(delegate.libraries().document()->windowController()->libraryWindow()->isVisible());
  // The package stays in the cache until the user clears it.
  EXPECT_EQ(QDir(folder_.filePath(QStringLiteral("cache/quilldesk/share"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
  // sessionBus() is one connection shared by the whole process, so the name and the object would
  // outlive this test. The tests below need the name without an owner.
  bus.interface()->unregisterService(QStringLiteral("org.quilldesk.Quilldesk"));
  bus.unregisterObject(QStringLiteral("/org/quilldesk/Quilldesk"));
}

TEST_F(ShareHandOff, WithoutAnyQuilldeskTheShareFailsWithAMessage) {
  QProcess share;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("XDG_CACHE_HOME"), folder_.filePath(QStringLiteral("cache")));
  env.insert(QStringLiteral("PATH"), folder_.path());
  share.setProcessEnvironment(env);
  // A copy of the program alone in a folder: no quilldesk beside it, none on PATH, no owner.
  const QString alone = folder_.filePath(QStringLiteral("bin/quilldesk-share"));
  QDir().mkpath(QFileInfo(alone).absolutePath());
  ASSERT_TRUE(QFile::copy(QStringLiteral(QUILLDESK_SHARE_PROGRAM), alone));
  // setPermissions replaces the whole set, so the right to read is named along with the right to
  // execute.
  QFile(alone).setPermissions(QFile::ExeOwner | QFile::ReadOwner);
  share.start(alone, {QStringLiteral("--no-dialog"), writeFile(QStringLiteral("x.pdf"), "%PDF-1.4")});
  // A blocking wait is fine here, as nothing in this process has to answer the child.
  ASSERT_TRUE(share.waitForFinished(30000));
  EXPECT_EQ(share.exitCode(), 1);
  // Standard error can be read because this test leaves the channels separate. The other hand-off
  // tests forward them to the test's own output.
  EXPECT_TRUE(share.readAllStandardError().contains("could not be reached"));
}

// No instance runs and the bus cannot start one: the share program starts `quilldesk
// --no-activate PACKAGE` itself, which opens the library used last and imports the package.
TEST_F(ShareHandOff, WithoutARunningInstanceTheProgramStartsQuilldeskInTheBackground) {
  const QString bin = folder_.filePath(QStringLiteral("bin"));
  QDir().mkpath(bin);
  // A copy, so that the program's own path lies in "bin", beside the quilldesk link made below.
  ASSERT_TRUE(QFile::copy(QStringLiteral(QUILLDESK_SHARE_PROGRAM), bin + QStringLiteral("/quilldesk-share")));
  QFile(bin + QStringLiteral("/quilldesk-share")).setPermissions(QFile::ExeOwner | QFile::ReadOwner);
  ASSERT_TRUE(QFile::link(QStringLiteral(QUILLDESK_PROGRAM), bin + QStringLiteral("/quilldesk")));
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"data", "config", "cache"}) {
    QDir().mkpath(folder_.filePath(QString::fromLatin1(name)));
    // For "data" this sets XDG_DATA_HOME to the "data" folder under folder_, which keeps the
    // started program away from the user's own files.
    env.insert(QStringLiteral("XDG_%1_HOME").arg(QString::fromLatin1(name).toUpper()), folder_.filePath(QString::fromLatin1(name)));
  }
  // Hands this process's defaults file to the share program, whose environment a quilldesk started
  // by it inherits.
  env.insert(QStringLiteral("QUILLDESK_DEFAULTS_FILE"), UserDefaults::standard().filePath());
  QProcess share;
  share.setProcessEnvironment(env);
  share.setProcessChannelMode(QProcess::ForwardedChannels);
  const QString pdf = writeFile(QStringLiteral("late.pdf"), qd::test::textPdf({QStringLiteral("Late receipt")}));
  share.start(bin + QStringLiteral("/quilldesk-share"), {QStringLiteral("--no-dialog"), QStringLiteral("--note"),
                                                         QStringLiteral("From the scanner app"), pdf});
  ASSERT_TRUE(share.waitForFinished(30000));
  EXPECT_EQ(share.exitCode(), 0);
  QDBusConnection bus = QDBusConnection::sessionBus();
  QString exported;
  // The call fails until quilldesk is on the bus, and the note is absent until the import is done.
  // Each round therefore asks again, and a failed reply clears the text. If time runs out, the
  // last export is printed with the failure.
  ASSERT_TRUE(waitUntil([&] {
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.quilldesk.Quilldesk"),
                                                       QStringLiteral("/org/quilldesk/Quilldesk/Scripting"),
                                                       QStringLiteral("org.quilldesk.Quilldesk.Scripting"), QStringLiteral("Export"));
    call << QVariantMap{{QStringLiteral("format"), QStringLiteral("json")}};
    const QDBusReply<QString> reply = bus.call(call);
    exported = reply.isValid() ? reply.value() : QString();
    return exported.contains(QStringLiteral("From the scanner app"));
  }, 30000)) << exported.toStdString();
  // Quilldesk was started by the share program, so there is no QProcess for it here. The bus knows
  // which process owns the name, and that process gets the SIGTERM.
  const QDBusReply<uint> pid = bus.interface()->servicePid(QStringLiteral("org.quilldesk.Quilldesk"));
  ASSERT_TRUE(pid.isValid());
  ::kill(static_cast<pid_t>(pid.value()), SIGTERM);
  // Waits until the name is free again, so that the instance doesn't answer in a later test.
  EXPECT_TRUE(waitUntil([&] { return !isApplicationNameOwned(bus); }));
}

}  // namespace
}  // namespace qd::testing
