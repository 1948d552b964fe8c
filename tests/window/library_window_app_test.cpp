#include "library/window/library_window_app.h"

#include "library/new_library/create_library.h"
#include "library/vx_ledra_library.h"
#include "library/window/vx_ledra_window_controller.h"
#include "library/window/vx_library_window.h"
#include "platform/kit/user_defaults.h"
#include "sync/info_file.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qd {
namespace {

// The documents folder lies below the home folder, which the test moves to a temporary one.
class LibraryWindowAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedHome_ = qgetenv("HOME");
    qputenv("HOME", home_.path().toUtf8());
    UserDefaults::standard().remove(kLastOpenDocumentDefaultsKey);
  }
  void TearDown() override {
    qputenv("HOME", savedHome_);
    UserDefaults::standard().remove(kLastOpenDocumentDefaultsKey);
  }
  QString documentsLibrary() const { return home_.filePath(QStringLiteral("Documents/Quilldesk Library.quilldesk")); }

  QTemporaryDir home_;
  QByteArray savedHome_;
};

TEST_F(LibraryWindowAppTest, TheFirstStartCreatesALibraryInTheDocumentsFolderAndLaterStartsReopenIt) {
  std::optional<SyncInfoFile> created;
  {
    LibraryWindowApp app;
    ASSERT_EQ(app.openDefaultLibrary(), std::nullopt);
    created = readInfoFile(QUrl::fromLocalFile(documentsLibrary()));
    ASSERT_TRUE(created);
    EXPECT_TRUE(app.document()->windowController()->didFinishLoading());
    EXPECT_EQ(QUrl(UserDefaults::standard().stringValue(kLastOpenDocumentDefaultsKey)),
              QUrl::fromLocalFile(documentsLibrary()));
  }
  LibraryWindowApp again;
  ASSERT_EQ(again.openDefaultLibrary(), std::nullopt);
  EXPECT_EQ(readInfoFile(QUrl::fromLocalFile(documentsLibrary())), created);  // opened, not made anew
}

TEST_F(LibraryWindowAppTest, OpeningAnotherLibraryClosesTheOpenOneAndIsRemembered) {
  QTemporaryDir other;
  const QUrl second = QUrl::fromLocalFile(other.filePath(QStringLiteral("Second.quilldesk")));
  ASSERT_EQ(createLibraryPackage(second, QStringLiteral("CHF"), {}), std::nullopt);
  LibraryWindowApp app;
  ASSERT_EQ(app.openDefaultLibrary(), std::nullopt);
  const std::weak_ptr<VXLedraLibrary> first = app.document()->library();
  ASSERT_EQ(app.openLibrary(second), std::nullopt);
  EXPECT_TRUE(first.expired());
  EXPECT_EQ(VXLedraLibrary::currentLibrary(), app.document()->library());
  EXPECT_EQ(defaultLibraryUrl(), second);

  // A remembered library that has gone gives way to the documents folder's.
  QDir(other.filePath(QStringLiteral("Second.quilldesk"))).removeRecursively();
  EXPECT_EQ(defaultLibraryUrl(), QUrl::fromLocalFile(documentsLibrary()));
}

TEST_F(LibraryWindowAppTest, ALibraryThatDoesNotOpenIsReported) {
  QTemporaryDir other;
  QDir().mkpath(other.filePath(QStringLiteral("Broken.quilldesk")));
  LibraryWindowApp app;
  const std::optional<QString> error =
      app.openLibrary(QUrl::fromLocalFile(other.filePath(QStringLiteral("Broken.quilldesk"))));
  ASSERT_TRUE(error);
  EXPECT_TRUE(error->contains(QStringLiteral("invalidFormat"))) << error->toStdString();
  EXPECT_EQ(app.document(), nullptr);
}

}  // namespace
}  // namespace qd
