// The formats the library accepts from drops and the clipboard, and the intake of promised files.

#include "pasteboard_fixture.h"

#include "import/pasteboard/pasteboard_reader.h"
#include "import/pasteboard/pasteboard_types.h"
#include "import/pasteboard/promised_file_intake.h"
#include "library/window/vx_library_window.h"

#include "text_pdf.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>

namespace qd::test {
namespace {

// Whole lists are compared, so a type added, dropped or moved fails. The second is not the first
// with three types put in front: PDF and mail also change places.
TEST(AcceptedTypes, TheListsNameTheTypesInTheirOrder) {
  EXPECT_EQ(acceptedFileTypes(),
            (QStringList{"NSFilenamesPboardType", "Apple URL pasteboard type", "Apple files promise pasteboard type",
                         "NSPromiseContentsPboardType", "com.apple.mail.email", "com.adobe.pdf", "public.url"}));
  EXPECT_EQ(acceptedTypes(),
            (QStringList{"com.orvane.ledra.pasteboard.3", "com.moneymoney-app.pasteboard",
                         "com.mediaatelier.GrandTotal.interchangeRecords", "NSFilenamesPboardType",
                         "Apple URL pasteboard type", "Apple files promise pasteboard type",
                         "NSPromiseContentsPboardType", "com.adobe.pdf", "com.apple.mail.email", "public.url"}));
}

// Two questions about the same data: whether it is accepted at all, and whether it stands for a
// file. The interchange formats of programs are accepted but are not files. Of the library's own
// type names only the one ending in ".3" is accepted; ".2" and the bare name are not. The content
// is a single letter, so the answer can only come from the format.
TEST(AcceptedTypes, DataIsAcceptedByItsLinuxFormats) {
  struct Case {
    const char* format;
    bool supported;
    bool file;
  };
  for (const Case& c : {Case{"text/uri-list", true, true}, Case{"application/pdf", true, true},
                        Case{"message/rfc822", true, true}, Case{"com.orvane.ledra.pasteboard.3", true, false},
                        Case{"com.moneymoney-app.pasteboard", true, false},
                        Case{"com.mediaatelier.GrandTotal.interchangeRecords", true, false},
                        Case{"NSPromiseContentsPboardType", true, true}, Case{"image/tiff", false, false},
                        Case{"image/png", false, false}, Case{"com.orvane.ledra.pasteboard", false, false},
                        Case{"com.orvane.ledra.pasteboard.2", false, false}}) {
    QMimeData data;
    data.setData(QString::fromLatin1(c.format), "x");
    EXPECT_EQ(containsSupportedType(data), c.supported) << c.format;
    EXPECT_EQ(containsSupportedFileType(data), c.file) << c.format;
  }
}

// Asks the real window, not just the list of types: the event is delivered at once by sendEvent,
// so its state can be read on the next line.
TEST(AcceptedTypes, TheLibraryWindowRefusesADragOfOnlyATiffImage) {
  VXLedraWindowController controller;
  QMimeData tiff;
  tiff.setData(QStringLiteral("image/tiff"), "II*\0");
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &tiff, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(controller.libraryWindow(), &enter);
  EXPECT_FALSE(enter.isAccepted());
  EXPECT_FALSE(VXLibraryWindow::supportedTypes().contains(QStringLiteral("image/tiff")));
}

// The name "deep.pdf" has no dot itself; it is hidden by a folder two levels up, so looking at the
// file name or its direct parent would not be enough. The last two cases are a path that doesn't
// exist and a folder.
TEST(PromisedFiles, HiddenFilesAndFilesInHiddenFoldersAreNotVisible) {
  QTemporaryDir dir;
  const QDir root(dir.path());
  ASSERT_TRUE(root.mkpath(QStringLiteral(".hidden/inner")));
  for (const char* name : {"shown.pdf", ".dot.pdf", ".hidden/inner/deep.pdf"}) {
    QFile file(root.filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  EXPECT_TRUE(isVisibleReadableFile(root.filePath(QStringLiteral("shown.pdf"))));
  EXPECT_FALSE(isVisibleReadableFile(root.filePath(QStringLiteral(".dot.pdf"))));
  EXPECT_FALSE(isVisibleReadableFile(root.filePath(QStringLiteral(".hidden/inner/deep.pdf"))));
  EXPECT_FALSE(isVisibleReadableFile(root.filePath(QStringLiteral("missing.pdf"))));
  EXPECT_FALSE(isVisibleReadableFile(root.filePath(QStringLiteral(".hidden"))));
}

// For tests that set a requester, which stands in for the program that promised the files: it is
// told the folder, and the test decides what arrives there and when.
class PromisedFilesTest : public PasteboardTest {
 protected:
  void TearDown() override {
    // The requester is shared by all tests and its lambdas refer to locals of the test body, which
    // are gone by now. It has to be cleared before anything else can call it.
    setPromisedFilesRequester(nullptr);
    PasteboardTest::TearDown();
  }
  static void touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4");
  }
};

// Data without a promise is turned down before a folder is watched, so the library has no observer
// afterwards.
TEST_F(PromisedFilesTest, WithoutPromisesNoIntakeStarts) {
  QMimeData data;
  data.setData(QStringLiteral("image/tiff"), "x");
  EXPECT_FALSE(handlePromisedFiles(data, *library_, [](const QStringList&) {}));
  EXPECT_EQ(library_->importFolderObserver(), nullptr);
}

TEST_F(PromisedFilesTest, ASecondIntakeStopsTheFirstAndHiddenFilesAreDropped) {
  QStringList folders;
  // Only notes the folders and delivers nothing, so both intakes are still waiting when the files
  // are written below.
  setPromisedFilesRequester([&](const QMimeData&, const QString& folder) { folders << folder; });
  QMimeData data;
  data.setData(kPromiseContentsPasteboardType, "");
  QStringList first, second;
  ASSERT_TRUE(handlePromisedFiles(data, *library_, [&](const QStringList& paths) { first << paths; }));
  ASSERT_TRUE(handlePromisedFiles(data, *library_, [&](const QStringList& paths) { second << paths; }));
  ASSERT_EQ(folders.size(), 2);
  // Separate folders keep a late file of the first promise from being taken for one of the second.
  EXPECT_NE(folders[0], folders[1]);
  // Arrives in the folder of the stopped intake and must not reach its callback.
  touch(folders[0] + QStringLiteral("/late.pdf"));
  touch(folders[1] + QStringLiteral("/.hidden.pdf"));
  touch(folders[1] + QStringLiteral("/invoice.pdf"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !second.isEmpty(); }, 10000));
  // The wait above ends with the first path. This pause leaves time for reports that should not
  // come: the hidden file, the late one, or the same invoice again, which would show as a second
  // entry because the callbacks append.
  QTest::qWait(200);
  EXPECT_EQ(second, QStringList{folders[1] + QStringLiteral("/invoice.pdf")});
  EXPECT_TRUE(first.isEmpty());
  // Closing the library must also end the intake that is still running.
  library_->close();
  EXPECT_EQ(library_->importFolderObserver(), nullptr);
}

TEST_F(PromisedFilesTest, PromisedFilesOfADropAreImported) {
  QMimeData data;
  data.setData(kPromisedFileUrlPasteboardType, "");
  QString folder;
  setPromisedFilesRequester([&](const QMimeData&, const QString& path) { folder = path; });
  // Returns true while the folder is still empty: taking the promise counts as success, and the
  // import follows when the file appears.
  EXPECT_TRUE(readPasteboard(data, library_));
  EXPECT_EQ(selectedNodes_, QStringList{QStringLiteral("filter/recent")});
  QFile pdf(folder + QStringLiteral("/promised.pdf"));
  // Opening does not create folders, so this also shows that the intake made the folder it named.
  ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
  pdf.write(invoicePdf());
  // Closing writes out what is still buffered, so that the complete invoice is on disk before the
  // wait begins.
  pdf.close();
  EXPECT_TRUE(QTest::qWaitFor([&] { return documents().size() == 1; }, 60000));
  waitForImports(*import_);
}

}  // namespace
}  // namespace qd::test
