/*
 * Plays the hand-off of VAT figures to a separate tax application from start to end.
 * VatHandoff::run first looks for an application registered for the file type, then has the
 * disclaimer accepted once per run, writes a .steuerimport file to the private temp folder and
 * opens it. The fixture stands in for the application with a shell script registered on the
 * desktop, which copies the file it receives to a known path. The disclaimer blocks its caller, so
 * a test has to arm answerNextAlert before the call that shows it. Stored defaults, the per-run
 * acceptance and the temp folder are shared between tests and reset in SetUp.
 */
#include <gtest/gtest.h>

#include "library/property_list.h"
#include "platform/kit/dates.h"
#include "platform/kit/private_temp_folder.h"
#include "platform/kit/user_defaults.h"
#include "read_only_folder.h"
#include "sidebar_test_support.h"
#include "window/dashboard/vat_handoff.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

namespace qd::testing {
namespace {

// Returns bare names, so a caller has to join them with the folder again. An empty list is how the
// tests see that nothing was written.
QStringList handOffFiles() {
  return QDir(privateTempFolder()).entryList({QStringLiteral("*.steuerimport")}, QDir::Files);
}

// The message box of that object name among the top-level widgets, or the modal one.
QMessageBox* shownBox(const QString& name = {}) {
  // Hidden boxes are skipped, so a box that has been closed is no longer found; the loop in
  // TearDown ends because of that.
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
      if (name.isEmpty() || box->objectName() == name) return box;
  return nullptr;
}

// Clicks the button of that text in the next modal alert: the disclaimer runs its own loop.
void answerNextAlert(const QString& button) {
  // Lives on the heap because this function returns before the alert is open. The timer is also
  // the connection's context object, so deleting it ends the connection.
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, timer, [timer, button] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // No modal box yet: the timer keeps ticking and looks again. The same happens when a box is
    // open but has no button of that text.
    if (!box) return;
    for (QAbstractButton* candidate : box->buttons())
      if (candidate->text() == button) {
        // Deleted later, not at once, because this code runs inside the timer's own signal. It is
        // scheduled before the click, which can end the alert's event loop.
        timer->deleteLater();
        candidate->click();
        return;
      }
  });
  timer->start(20);
}

// A net of 100 at 19 % carries 19 of tax, dated in February, so the file has to show 100 under
// code 81 and period 2.
DashboardDocument revenue() {
  DashboardDocument document;
  document.credit = true;
  document.significantDate = document.periodDate = dateWithYear(2024, 2, 10);
  document.net = Decimal(100);
  document.tax = Decimal(19);
  document.taxDetailsJson = Value(QStringLiteral("{\"19\":19}"));
  return document;
}

class VatHandoffTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The acceptance of this run, the stored keys and files from an earlier test would each change
    // what run() does or what a test finds.
    VatHandoff::resetRunForTesting();
    for (const QString& key : {kSteuerAppDisclaimerAcceptedKey, kSteuerAppDisclaimerAcceptedDateKey,
                               kSteuerAppDisclaimerAcceptedTermKey})
      UserDefaults::standard().remove(key);
    for (const QString& name : handOffFiles()) QFile::remove(QDir(privateTempFolder()).filePath(name));
  }
  void TearDown() override {
    // Unregisters the test application, so that the test which needs none installed does not
    // depend on the order of the tests.
    QFile::remove(desktopFile());
    QFile::remove(mimeCache());
    while (QMessageBox* box = shownBox()) box->close();
    Clock::resetForTesting();
  }

  static QString applicationsFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/applications/");
  }
  static QString desktopFile() { return applicationsFolder() + QStringLiteral("quilldesk-test-steuer.desktop"); }
  // What update-desktop-database makes of the folder, and where the desktop looks up types.
  static QString mimeCache() { return applicationsFolder() + QStringLiteral("mimeinfo.cache"); }

  // A desktop application for the hand-off's type that copies what it is given to received_.
  void installTaxApplication() {
    const QString script = folder_.filePath(QStringLiteral("receive.sh"));
    QFile program(script);
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    // Copies under another name and then renames within the same folder, so received_ appears only
    // once it is complete and a waiting test cannot read half a file. Each %1 is replaced by the
    // same path.
    program.write(QStringLiteral("#!/bin/sh\ncp \"$1\" \"%1.part\" && mv \"%1.part\" \"%1\"\n").arg(received_).toUtf8());
    program.close();
    // The execute bit is needed because the desktop entry starts the script directly.
    program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir().mkpath(applicationsFolder());
    QFile entry(desktopFile());
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    // %f is the desktop entry's own code for a single file. QString::arg leaves it alone, since
    // only a percent sign followed by a digit is a placeholder.
    entry.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=Steuer test\nExec=%1 %f\nMimeType=%2;\n")
                    .arg(script, kSteuerimportMimeType)
                    .toUtf8());
    entry.close();
    QFile cache(mimeCache());
    ASSERT_TRUE(cache.open(QIODevice::WriteOnly));
    // Written by hand so that the test does not need update-desktop-database. The line ties the
    // file type to the name of the desktop file, not to its path.
    cache.write(QStringLiteral("[MIME Cache]\n%1=quilldesk-test-steuer.desktop;\n").arg(kSteuerimportMimeType).toUtf8());
    cache.close();
    // Returns only when the hand-off's own detection sees the application, so a test can call
    // run() straight afterwards.
    ASSERT_TRUE(waitFor([] { return VatHandoff::isSteuererklaerungInstalled(); }));
  }

  // Has to be declared before received_, whose initializer asks it for a path; members are
  // initialized in the order of declaration.
  QTemporaryDir folder_;
  const QString received_ = folder_.filePath(QStringLiteral("received.steuerimport"));
};

TEST_F(VatHandoffTest, NotInstalledOffersTheHomepageWithoutFileOrDisclaimer) {
  ASSERT_FALSE(VatHandoff::isSteuererklaerungInstalled());
  // No answer is armed, because run() has to return before it gets to the disclaimer. The homepage
  // alert does not block and is still open when the next line looks for it.
  EXPECT_EQ(VatHandoff::run(nullptr, {revenue()}), VatHandoff::Outcome::NotInstalled);
  EXPECT_TRUE(shownBox(QStringLiteral("steuerAppHomepageAlert")));
  EXPECT_TRUE(handOffFiles().isEmpty());
  EXPECT_FALSE(VatHandoff::disclaimerAcceptedThisRun());
  // The key is absent altogether; declining, in contrast, stores false.
  EXPECT_FALSE(UserDefaults::standard().contains(kSteuerAppDisclaimerAcceptedKey));
}

TEST_F(VatHandoffTest, AcceptedOnceARunTheFileReachesTheApplication) {
  installTaxApplication();
  EXPECT_TRUE(VatHandoff::showsTaxButton());
  answerNextAlert(QStringLiteral("Accept"));
  QString path;
  ASSERT_EQ(VatHandoff::run(nullptr, {revenue()}, &path), VatHandoff::Outcome::Opened);
  EXPECT_TRUE(path.endsWith(QStringLiteral(".steuerimport")));
  // The application is a process of its own and may finish after run() has returned, so its copy
  // is waited for.
  ASSERT_TRUE(waitFor([&] { return QFile::exists(received_); }));
  QFile file(received_);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const std::optional<Value> read = readPropertyList(file.readAll());
  ASSERT_TRUE(read);
  EXPECT_EQ((*read)["UStVA"]["Kennziffern"]["81"].toString(), QStringLiteral("100"));
  EXPECT_EQ((*read)["UStVA"]["Voranmeldungszeitraum"].toString(), QStringLiteral("2"));
  // Within the run no second disclaimer: nothing would answer it.
  EXPECT_EQ(VatHandoff::run(nullptr, {revenue()}), VatHandoff::Outcome::Opened);
}

TEST_F(VatHandoffTest, ASecondAcceptanceKeepsTheFirstDateAndTerm) {
  UserDefaults& defaults = UserDefaults::standard();
  Clock::setNowForTesting(QDateTime(QDate(2025, 1, 2), QTime(9, 0), Qt::UTC));
  answerNextAlert(QStringLiteral("Accept"));
  ASSERT_TRUE(VatHandoff::askDisclaimer(nullptr));
  const QDateTime first = defaults.dateValue(kSteuerAppDisclaimerAcceptedDateKey);
  EXPECT_EQ(first, Clock::now());
  EXPECT_TRUE(defaults.stringValue(kSteuerAppDisclaimerAcceptedTermKey).startsWith(QStringLiteral("Ledra is trying")));

  // Clears only the acceptance of the run. The stored date and term stay, and the second
  // acceptance five months later must not overwrite them.
  VatHandoff::resetRunForTesting();  // a later run
  Clock::setNowForTesting(QDateTime(QDate(2025, 6, 1), QTime(9, 0), Qt::UTC));
  answerNextAlert(QStringLiteral("Accept"));
  ASSERT_TRUE(VatHandoff::askDisclaimer(nullptr));
  EXPECT_EQ(defaults.dateValue(kSteuerAppDisclaimerAcceptedDateKey), first);
  EXPECT_TRUE(defaults.boolValue(kSteuerAppDisclaimerAcceptedKey));
}

TEST_F(VatHandoffTest, DecliningWritesNothingAndAsksAgain) {
  installTaxApplication();
  answerNextAlert(QStringLiteral("Decline"));
  EXPECT_EQ(VatHandoff::run(nullptr, {revenue()}), VatHandoff::Outcome::Declined);
  EXPECT_TRUE(handOffFiles().isEmpty());
  EXPECT_FALSE(VatHandoff::disclaimerAcceptedThisRun());
  // Comparing with Value(false) also requires that the answer was stored: a missing key would not
  // show that the refusal was recorded.
  EXPECT_EQ(UserDefaults::standard().value(kSteuerAppDisclaimerAcceptedKey), Value(false));
}

TEST_F(VatHandoffTest, AFailedWriteIsReported) {
  installTaxApplication();
  answerNextAlert(QStringLiteral("Accept"));
  // Accepted up front, while the folder is still writable, so the run below goes straight to
  // writing and no alert has to be answered.
  ASSERT_TRUE(VatHandoff::askDisclaimer(nullptr));
  ReadOnlyFolder readOnly(privateTempFolder());
  // Permissions do not stop every user, root for one, and the write would then succeed.
  if (!readOnly.effective()) GTEST_SKIP() << "the file system cannot refuse writes here";
  EXPECT_EQ(VatHandoff::run(nullptr, {revenue()}), VatHandoff::Outcome::WriteFailed);
  EXPECT_TRUE(shownBox(QStringLiteral("steuerAppFailureAlert")));
  EXPECT_FALSE(QFile::exists(received_));
}

}  // namespace
}  // namespace qd::testing

namespace qd::testing {
namespace {

// Builds a MIME database in a temporary folder from the shipped XML, so the result does not depend
// on the types installed on the machine.
TEST(SteuerimportMimeTypeTest, TheShippedTypeClaimsItsFileNames) {
  QTemporaryDir data;
  const QString packages = data.filePath(QStringLiteral("mime/packages"));
  ASSERT_TRUE(QDir().mkpath(packages));
  ASSERT_TRUE(QFile::copy(QStringLiteral(QUILLDESK_TEST_DATA "/../../resources/desktop/quilldesk-mime.xml"),
                          packages + QStringLiteral("/org.quilldesk.Quilldesk.xml")));
  QProcess update;
  update.start(QStringLiteral("update-mime-database"), {data.filePath(QStringLiteral("mime"))});
  // Also false when the program could not be started, so a missing update-mime-database fails
  // here.
  ASSERT_TRUE(update.waitForFinished(30000));
  ASSERT_EQ(update.exitCode(), 0) << update.readAllStandardError().toStdString();
  QFile globs(data.filePath(QStringLiteral("mime/globs2")));
  ASSERT_TRUE(globs.open(QIODevice::ReadOnly));
  // Lines in globs2 start with a weight before the type; searching for the rest leaves the weight
  // open.
  EXPECT_TRUE(globs.readAll().contains("application/x-steuerimport:*.steuerimport"));
}

}  // namespace
}  // namespace qd::testing
