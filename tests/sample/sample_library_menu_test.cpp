/*
 * Drives the sample-library command through the window's own menu. The default library opens in a
 * temporary home, the save dialog is first cancelled and then given a name, and the library it
 * creates must end up with its documents and PDFs. A timer answers the dialog, so each answer is
 * queued before the action is triggered.
 */
#include "import/sample/sample_library_menu.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "import/sample/sample_library.h"
#include "import/sample/sample_pdfs.h"
#include "library/library_sync_engine.h"
#include "library/vx_ledra_library.h"
#include "library/window/library_window_app.h"
#include "library/window/vx_ledra_window_controller.h"
#include "library/window/vx_library_window.h"
#include "platform/kit/user_defaults.h"
#include "uikit/localize.h"

namespace qd {
namespace {

// Searches every menu of the bar and compares with the localized text, so callers pass the source
// string. Null if no entry matches.
QAction* fileMenuAction(LibraryWindowApp& app, const QString& text) {
  QMenuBar* bar = app.document()->windowController()->libraryWindow()->menuBar();
  for (QAction* menu : bar->actions()) {
    if (!menu->menu()) continue;
    for (QAction* action : menu->menu()->actions())
      if (action->text() == localize(text)) return action;
  }
  return nullptr;
}

// Answers the save dialog that the action opens with the path, or cancels it.
void answerSaveDialog(const QString& path, int attempts = 100) {
  // With no visible dialog yet, it looks again every 100 ms; 100 attempts give about ten seconds
  // before it stops.
  QTimer::singleShot(100, [path, attempts] {
    QFileDialog* dialog = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* found = qobject_cast<QFileDialog*>(widget); found && found->isVisible()) dialog = found;
    if (!dialog) {
      if (attempts > 0) answerSaveDialog(path, attempts - 1);
      return;
    }
    if (path.isEmpty()) {
      dialog->reject();
      return;
    }
    // Typed as a user would: the name field, then Return.
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(name);
    name->setText(path);
    QTest::keyClick(name, Qt::Key_Return);
  });
}

TEST(SampleLibraryMenu, TheCommandWritesOpensAndFillsASampleLibrary) {
  QTemporaryDir home, place;
  QByteArray savedHome = qgetenv("HOME");
  qputenv("HOME", home.path().toUtf8());
  UserDefaults::standard().remove(kLastOpenDocumentUrlKey);
  installLibrarySyncEngine();
  installSampleLibraryCommand();
  {
    LibraryWindowApp app;
    QSignalSpy opened(&app, &LibraryWindowApp::opened);
    app.openDefaultLibrary();
    ASSERT_TRUE(opened.wait(20000));
    QAction* command = fileMenuAction(app, QStringLiteral("New Sample Library..."));
    ASSERT_TRUE(command);

    answerSaveDialog(QString());
    command->trigger();
    EXPECT_TRUE(QDir(place.path()).isEmpty());

    answerSaveDialog(place.filePath(QStringLiteral("Sample")));
    command->trigger();
    // QSignalSpy::wait() accepts only a signal emitted while it waits, so the opening has to be
    // announced after trigger() has returned.
    ASSERT_TRUE(opened.wait(60000));
    std::shared_ptr<VXLedraLibrary> library = app.document()->library();
    EXPECT_EQ(library->fileURL().toLocalFile(), place.filePath(QStringLiteral("Sample.quilldesk/")));
    std::shared_ptr<SamplePdfMaker> maker = SamplePdfMaker::of(*library);
    ASSERT_TRUE(maker);
    // At most 600 rounds of 100 ms, one minute. qWait() keeps events running meanwhile, and the
    // check below tells a finished maker from a timeout.
    for (int i = 0; i < 600 && maker->pending(); ++i) QTest::qWait(100);
    EXPECT_FALSE(maker->pending());
    EXPECT_EQ(sampleLibraryCounts(*library).documents, 250);
    EXPECT_EQ(sampleLibraryCounts(*library).pdfs, 250);
    EXPECT_FALSE(QFile::exists(place.filePath(QStringLiteral("Sample.quilldesk/")) + kFakeDataFileName));
  }
  // The block above has destroyed the app by now, so it never sees the restored HOME.
  qputenv("HOME", savedHome);
  UserDefaults::standard().remove(kLastOpenDocumentUrlKey);
}

}  // namespace
}  // namespace qd
