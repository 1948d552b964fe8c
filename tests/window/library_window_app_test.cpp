/*
 * Checks which library the application opens at the start, what becomes of an open one when
 * another follows, and how a failed opening is reported. The fixture points HOME at a temporary
 * folder and clears the remembered library, so a test starts with neither. An opening ends in one
 * of two signals, and finish() turns them into a message or nothing.
 */
#include "library/window/library_window_app.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "library/new_library/create_library.h"
#include "library/vx_ledra_library.h"
#include "library/window/vx_ledra_window_controller.h"
#include "library/window/vx_library_window.h"
#include "platform/kit/user_defaults.h"
#include "sync/info_file.h"

namespace qd {
namespace {

// The documents folder lies below the home folder, which the test moves to a temporary one.
class LibraryWindowAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedHome_ = qgetenv("HOME");
    qputenv("HOME", home_.path().toUtf8());
    // A remembered library that exists wins over the one in the documents folder, so an entry left
    // by an earlier test would decide what opens here.
    UserDefaults::standard().remove(kLastOpenDocumentUrlKey);
  }
  void TearDown() override {
    qputenv("HOME", savedHome_);
    UserDefaults::standard().remove(kLastOpenDocumentUrlKey);
  }
  // Waits for the opening on the event loop; the failure message, or nothing when it opened.
  static std::optional<QString> finish(LibraryWindowApp& app, const std::function<void()>& start) {
    QSignalSpy opened(&app, &LibraryWindowApp::opened);
    QSignalSpy failed(&app, &LibraryWindowApp::openFailed);
    start();
    // Waits at most 50 times 100 ms, about 5 seconds. A failure does not end the running wait on
    // the other signal, but the loop condition sees it after that step.
    for (int i = 0; i < 50 && opened.isEmpty() && failed.isEmpty(); ++i) opened.wait(100);
    if (!failed.isEmpty()) return failed.first().first().toString();
    // After a timeout neither signal has come; this check records it, as the empty result alone
    // would read as success.
    EXPECT_EQ(opened.size(), 1);
    return std::nullopt;
  }
  QString documentsLibrary() const {
    return home_.filePath(QStringLiteral("Documents/Quilldesk Library.quilldesk"));
  }

  QTemporaryDir home_;
  QByteArray savedHome_;
};

TEST_F(LibraryWindowAppTest, TheFirstStartCreatesALibraryInTheDocumentsFolderAndLaterStartsReopenIt) {
  std::optional<SyncInfoFile> created;
  {
    // The scope ends the first application before the second one starts, so the second has only
    // the files and the preference to go by.
    LibraryWindowApp app;
    ASSERT_EQ(finish(app, [&] { app.openDefaultLibrary(); }), std::nullopt);
    created = readInfoFile(QUrl::fromLocalFile(documentsLibrary()));
    ASSERT_TRUE(created);
    EXPECT_TRUE(app.document()->windowController()->didFinishLoading());
    EXPECT_EQ(QUrl(UserDefaults::standard().stringValue(kLastOpenDocumentUrlKey)),
              QUrl::fromLocalFile(documentsLibrary()));
  }
  LibraryWindowApp again;
  ASSERT_EQ(finish(again, [&] { again.openDefaultLibrary(); }), std::nullopt);
  EXPECT_EQ(readInfoFile(QUrl::fromLocalFile(documentsLibrary())), created);  // opened, not made anew
}

TEST_F(LibraryWindowAppTest, OpeningAnotherLibraryClosesTheOpenOneAndIsRemembered) {
  QTemporaryDir other;
  const QUrl second = QUrl::fromLocalFile(other.filePath(QStringLiteral("Second.quilldesk")));
  ASSERT_EQ(createLibraryPackage(second, QStringLiteral("CHF"), {}), std::nullopt);
  LibraryWindowApp app;
  ASSERT_EQ(finish(app, [&] { app.openDefaultLibrary(); }), std::nullopt);
  // A weak pointer, so that the test does not itself keep the first library alive.
  const std::weak_ptr<VXLedraLibrary> first = app.document()->library();
  ASSERT_EQ(finish(app, [&] { app.openLibrary(second); }), std::nullopt);
  EXPECT_TRUE(first.expired());
  EXPECT_EQ(VXLedraLibrary::currentLibrary(), app.document()->library());
  EXPECT_EQ(defaultLibraryUrl(), second);

  // A remembered library that has gone gives way to the documents folder's.
  QDir(other.filePath(QStringLiteral("Second.quilldesk"))).removeRecursively();
  EXPECT_EQ(defaultLibraryUrl(), QUrl::fromLocalFile(documentsLibrary()));
}

TEST_F(LibraryWindowAppTest, ALibraryThatDoesNotOpenIsReported) {
  QTemporaryDir other;
  // The folder exists but is empty, so the failure comes from its missing content and not from a
  // missing path.
  QDir().mkpath(other.filePath(QStringLiteral("Broken.quilldesk")));
  LibraryWindowApp app;
  const std::optional<QString> error = finish(
      app, [&] { app.openLibrary(QUrl::fromLocalFile(other.filePath(QStringLiteral("Broken.quilldesk")))); });
  ASSERT_TRUE(error);
  EXPECT_TRUE(error->contains(QStringLiteral("invalidFormat"))) << error->toStdString();
  // A failed opening leaves no half-opened document behind.
  EXPECT_EQ(app.document(), nullptr);
}

}  // namespace
}  // namespace qd
