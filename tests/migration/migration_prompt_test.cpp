/*
 * Drives the offer to migrate through real widgets: reading an old package shows a question, its
 * button leads to a save panel, and accepting the panel converts the library and opens the new
 * one. The fixture installs an opener that only notes the URL in opened_, which tells the tests
 * that a conversion is through. Two tests call completeMigrationPanel directly and so skip the
 * question and the panel.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QSignalSpy>
#include <QTest>

#include "library/library_sync_commands.h"
#include "library/migration/migration_prompt.h"
#include "library/vx_ledra_library.h"
#include "library/window/library_window_app.h"
#include "sample_old_library.h"

namespace qd::testing {
namespace {

template <class Widget>
Widget* shownWidget() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    // Visibility matters, since Qt lists a closed window among the top-level widgets for as long
    // as it exists.
    if (auto* found = qobject_cast<Widget*>(widget); found && found->isVisible()) return found;
  }
  return nullptr;
}

// Compares the whole text and gives null when no button matches.
QAbstractButton* buttonWithText(QMessageBox* box, const QString& text) {
  for (QAbstractButton* button : box->buttons()) {
    if (button->text() == text) return button;
  }
  return nullptr;
}

class MigrationPromptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    installLibraryOpener([this](const QUrl& url) { opened_ = url; });
  }
  void TearDown() override {
    // The opener holds a pointer to this fixture, so it must be taken out before the fixture is
    // destroyed.
    installLibraryOpener(nullptr);
    // A window left open would be found by shownWidget in the next test.
    for (QWidget* widget : QApplication::topLevelWidgets()) widget->close();
  }
  QString destination() const { return sample_.fixture.folder() + QStringLiteral("/New Books.quilldesk"); }

  // The question that reading the old package shows.
  QMessageBox* openOldPackage() {
    std::shared_ptr<VXLedraLibrary> library = VXLedraLibrary::create();
    // The read is turned down while the question stays on screen, so the question must not need
    // the local library pointer, which is gone on return.
    EXPECT_EQ(library->read(sample_.fixture.url()), DocumentReadError::shouldNotOpen);
    return shownWidget<QMessageBox>();
  }

  SampleOldLibrary sample_;
  QUrl opened_;
};

TEST_F(MigrationPromptTest, OpeningAnOldLibraryAsksAndConvertsIntoTheChosenPlace) {
  QMessageBox* question = openOldPackage();
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(question->text(), QStringLiteral("Migrate old library?"));
  EXPECT_TRUE(question->informativeText().startsWith(QStringLiteral("Found an old library, do you want to migrate it?\n")));
  QAbstractButton* migrate = buttonWithText(question, QStringLiteral("Migrate and choose new location"));
  ASSERT_NE(migrate, nullptr);
  EXPECT_EQ(question->defaultButton(), migrate);
  EXPECT_NE(buttonWithText(question, QStringLiteral("Cancel")), nullptr);
  migrate->click();

  QFileDialog* panel = nullptr;
  // The panel may appear only after further events, so the test waits for it and keeps the pointer
  // as soon as it is found.
  ASSERT_TRUE(QTest::qWaitFor([&] { return (panel = shownWidget<QFileDialog>()) != nullptr; }));
  // Both sides are resolved to canonical paths, as a temporary folder may be reached through a
  // symbolic link.
  EXPECT_EQ(QFileInfo(panel->directory().absolutePath()).canonicalFilePath(),
            QFileInfo(sample_.fixture.folder()).canonicalFilePath());
  EXPECT_EQ(QFileInfo(panel->selectedFiles().value(0)).completeBaseName(), QStringLiteral("Old Books"));
  panel->selectFile(destination());
  // Called by name through the meta-object, because accept is protected in QFileDialog.
  QMetaObject::invokeMethod(panel, "accept");

  ASSERT_TRUE(QTest::qWaitFor([&] { return !opened_.isEmpty(); }, 20000));
  // cleanPath drops a trailing slash, so the URL may name the package with or without one.
  EXPECT_EQ(QDir::cleanPath(opened_.toLocalFile()), destination());
  EXPECT_TRUE(QFileInfo::exists(destination() + QStringLiteral("/info.json")));
  // The old package stays where it was.
  EXPECT_TRUE(QFileInfo::exists(sample_.fixture.path() + QStringLiteral("/Database.sqlite")));
}

TEST_F(MigrationPromptTest, CancelWritesNothingAndOpensNothing) {
  // Hashes the folder around the package and not only the package, so that a new library beside it
  // would show.
  const QHash<QString, QByteArray> before = fileHashes(sample_.fixture.folder());
  QMessageBox* question = openOldPackage();
  ASSERT_NE(question, nullptr);
  buttonWithText(question, QStringLiteral("Cancel"))->click();
  // Leaves time for a panel to appear; checked at once, its absence would prove nothing.
  QTest::qWait(50);
  EXPECT_EQ(shownWidget<QFileDialog>(), nullptr);
  EXPECT_EQ(fileHashes(sample_.fixture.folder()), before);
  EXPECT_TRUE(opened_.isEmpty());
}

TEST_F(MigrationPromptTest, WhatIsAtTheChosenPlaceGoesToTheTrashFirst) {
  // Makes the chosen place an existing folder with a file in it, which can then be looked for in
  // both places.
  QDir().mkpath(destination());
  QFile earlier(destination() + QStringLiteral("/earlier.txt"));
  ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
  earlier.write("earlier");
  earlier.close();
  ASSERT_TRUE(completeMigrationPanel(true, sample_.fixture.url(), QUrl::fromLocalFile(destination())));
  // The call above only reports that the conversion was taken on; the opener is called later, so
  // the files are checked after this wait.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !opened_.isEmpty(); }, 20000));
  EXPECT_FALSE(QFileInfo::exists(destination() + QStringLiteral("/earlier.txt")));
  const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash/files");
  // The earlier folder has to arrive in the trash whole and under its own name, so that it can be
  // restored.
  EXPECT_TRUE(QFileInfo::exists(trash + QStringLiteral("/New Books.quilldesk/earlier.txt")));
  EXPECT_TRUE(QFileInfo::exists(destination() + QStringLiteral("/info.json")));
}

TEST_F(MigrationPromptTest, APlaceInsideTheOldLibraryIsRefusedWithAnAlert) {
  const QHash<QString, QByteArray> before = fileHashes(sample_.fixture.folder());
  // Refused within the call itself: the result is false and the alert is already up, so there is
  // no wait here.
  EXPECT_FALSE(completeMigrationPanel(true, sample_.fixture.url(),
                                      QUrl::fromLocalFile(sample_.fixture.path() + QStringLiteral("/New.quilldesk"))));
  QMessageBox* alert = shownWidget<QMessageBox>();
  ASSERT_NE(alert, nullptr);
  EXPECT_TRUE(alert->informativeText().contains(QStringLiteral("cannot be placed in the old library")));
  EXPECT_EQ(fileHashes(sample_.fixture.folder()), before);
  EXPECT_TRUE(opened_.isEmpty());
}

// The application leaves an old library to the question instead of reporting that it did not
// open (and ending, when no other library is open).
TEST_F(MigrationPromptTest, TheApplicationLeavesAnOldLibraryToTheQuestion) {
  LibraryWindowApp app;
  // The spy has to be connected before openLibrary, or an early failure signal would go uncounted.
  QSignalSpy failed(&app, &LibraryWindowApp::openFailed);
  app.openLibrary(sample_.fixture.url());
  QMessageBox* question = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (question = shownWidget<QMessageBox>()) != nullptr; }));
  EXPECT_EQ(question->text(), QStringLiteral("Migrate old library?"));
  // Counted once the question is up, when the application has already dealt with the refused read.
  EXPECT_EQ(failed.count(), 0);
}

}  // namespace
}  // namespace qd::testing
