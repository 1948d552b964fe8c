// What opened items are and what becomes of them: libraries, files, import packages,
// invoice exports and the import links any web page can fire.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "app/delegate/open_items.h"
#include "delegate_fixture.h"
#include "library/property_list.h"
#include "library/vx_ledra_library.h"
#include "library/window/vx_ledra_window_controller.h"
#include "library/window/vx_library_window.h"
#include "platform/kit/atomic_file.h"
#include "text_pdf.h"

namespace qd::testing {
namespace {

// Checks how a list of opened URLs is sorted into libraries, other items and a link, and what the
// delegate then does with them. The first tests call planOpenItems, pdfOfImportLink and
// readImportPackage directly, on made-up paths or on small packages in a temporary folder. The
// OpenItemsImport tests go through openItems on a delegate and poll with waitUntil, because the
// imports finish after that call. factsByName replaces the look at the disk: a name ending in
// .quilldesk or ledra-package, or equal to folder, counts as a folder, and other names count as
// files.
PathFacts factsByName(const QString& path) {
  const QString name = QFileInfo(path).fileName();
  const bool folder = name.endsWith(QLatin1String(".quilldesk")) || name.endsWith(QLatin1String("ledra-package")) ||
                      name == QLatin1String("folder");
  return {folder, !folder};
}

QUrl file(const char* path) { return QUrl::fromLocalFile(QString::fromLatin1(path)); }

// The paths need not exist, since the facts come from factsByName. A folder without a library or
// package suffix is planned as one item to import, and a web address ends up in neither list.
TEST(OpenItems, ClassifiesItemsBeforeAnythingIsRead) {
  struct Case {
    const char* name;
    QList<QUrl> urls;
    int libraries;
    int others;
    // Expected plan.display. A package or a LedraMove file turns it off in these cases, even with
    // an ordinary PDF beside it, while an .ledraimport file after a package leaves it on.
    bool display;
    // File name expected at the end of plan.libraries. With nullopt the check is skipped, because
    // back() needs a list that is not empty.
    std::optional<QString> lastLibrary;
  } cases[] = {
      {"library with two PDFs", {file("/l/A.quilldesk"), file("/f/a.pdf"), file("/f/b.pdf")}, 1, 2, true, "A.quilldesk"},
      {"two libraries: the last", {file("/l/A.quilldesk"), file("/l/B.quilldesk")}, 2, 0, true, "B.quilldesk"},
      {"import package hides", {file("/c/x-ledra-package")}, 0, 1, false, std::nullopt},
      {"move file hides", {file("/f/LedraMove-scan.pdf"), file("/f/b.pdf")}, 0, 2, false, std::nullopt},
      {"export after package shows", {file("/c/x-ledra-package"), file("/f/i.ledraimport")}, 0, 2, true, std::nullopt},
      {"a folder is a file to import", {file("/f/folder")}, 0, 1, true, std::nullopt},
      {"web links are dropped", {QUrl(QStringLiteral("https://example.com/a.pdf"))}, 0, 0, true, std::nullopt},
  };
  for (const Case& c : cases) {
    const OpenItemsPlan plan = planOpenItems(c.urls, factsByName);
    EXPECT_FALSE(plan.link) << c.name;
    EXPECT_EQ(static_cast<int>(plan.libraries.size()), c.libraries) << c.name;
    EXPECT_EQ(static_cast<int>(plan.others.size()), c.others) << c.name;
    EXPECT_EQ(plan.display, c.display) << c.name;
    if (c.lastLibrary) EXPECT_EQ(QFileInfo(plan.libraries.back().toLocalFile()).fileName(), *c.lastLibrary) << c.name;
  }
}

// The mark belongs to the item and not to the event: two files opened together get different
// values. The plan keeps the given order, so index 0 is the LedraMove file.
TEST(OpenItems, OnlyTheLedraMoveFileIsMarkedForTheTrash) {
  const OpenItemsPlan plan = planOpenItems({file("/f/LedraMove-scan.pdf"), file("/f/mine.pdf")}, factsByName);
  // Fatal on purpose, as the next lines index into the list.
  ASSERT_EQ(plan.others.size(), 2u);
  EXPECT_TRUE(plan.others[0].moveToTrashAfterImport);
  EXPECT_FALSE(plan.others[1].moveToTrashAfterImport);
}

// The link stands between a file and a library. Both lists must stay empty, so neither neighbour
// is planned, whether it comes before or after the link. Each of the four schemes has to give the
// same plan.
TEST(OpenItems, AnOwnSchemeLinkIsHandledAloneWhateverComesBefore) {
  for (const char* scheme : {"ledra", "quilldesk", "ledra2", "ledra-sync"}) {
    const QUrl link(QStringLiteral("%1://import?content=JVBERi0=").arg(QString::fromLatin1(scheme)));
    const OpenItemsPlan plan = planOpenItems({file("/f/a.pdf"), link, file("/l/A.quilldesk")}, factsByName);
    ASSERT_TRUE(plan.link) << scheme;
    EXPECT_EQ(*plan.link, link);
    EXPECT_TRUE(plan.libraries.empty() && plan.others.empty());
  }
}

// A refused link gives no bytes and leaves its reason in the string passed as second argument.
// That argument may be left out, as the call with the URL-safe form does.
TEST(OpenItems, AnImportLinkCarriesAPdfOfAtMostFiftyMebibytes) {
  const QByteArray pdf = qd::test::textPdf({QStringLiteral("Linked")});
  // Percent-encoding is needed because standard Base64 can contain +, / and =, which have meanings
  // of their own in a query.
  auto link = [](const QString& content) {
    return QUrl(QStringLiteral("quilldesk://import?content=") + QString::fromLatin1(QUrl::toPercentEncoding(content)));
  };
  QString refusal;
  EXPECT_EQ(pdfOfImportLink(link(QString::fromLatin1(pdf.toBase64())), &refusal), pdf);
  // The URL-safe alphabet uses - and _ for + and /, and the trailing = signs are dropped. Both
  // spellings must decode to the same bytes.
  EXPECT_EQ(pdfOfImportLink(link(QString::fromLatin1(pdf.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)))), pdf);
  EXPECT_FALSE(pdfOfImportLink(QUrl(QStringLiteral("quilldesk://import")), &refusal));
  EXPECT_EQ(refusal, QStringLiteral("no content"));
  EXPECT_FALSE(pdfOfImportLink(link(QString::fromLatin1(QByteArray("<html>not a pdf</html>").toBase64())), &refusal));
  EXPECT_EQ(refusal, QStringLiteral("content is no PDF"));
  // The helper encodes the three signs as %25%25%25, so the content arrives as "%%%", which holds
  // no Base64 character. The reason is not compared here.
  EXPECT_FALSE(pdfOfImportLink(link(QStringLiteral("%%%")), &refusal));
  // Starts with a proper PDF header so that the size is what gets refused, not the kind of
  // content. The header has 9 bytes and the filler kMaximumLinkPDFBytes, so the whole is 9 bytes
  // over the limit.
  QByteArray huge = "%PDF-1.4\n";
  huge.append(kMaximumLinkPDFBytes, ' ');
  EXPECT_FALSE(pdfOfImportLink(link(QString::fromLatin1(huge.toBase64())), &refusal));
  EXPECT_EQ(refusal, QStringLiteral("content over 50 MiB"));
}

// Writes import packages to a temporary folder that is removed together with the fixture, so
// readImportPackage can run on real files without a delegate.
class OpenItemsPackage : public ::testing::Test {
 protected:
  // Makes the package folder with its Files folder in either case, and Info.plist just when info
  // is given. The name is fixed, so a second call in one test would write into the same package.
  QString package(const std::optional<Value>& info) {
    const QString path = dir_.filePath(QStringLiteral("p-ledra-package"));
    QDir().mkpath(path + QStringLiteral("/Files"));
    if (info) writeFileAtomically(path + QStringLiteral("/Info.plist"), writePropertyList(*info));
    return path;
  }
  QTemporaryDir dir_;
};

// Two filters are tested at once. Of four addresses the https and http ones stay and the file and
// javascript ones go, which leaves 2 links. Of three entries in Files, one is left.
TEST_F(OpenItemsPackage, TakesWebLinksAndRegularFilesOnly) {
  ValueArray urls{Value(QStringLiteral("https://example.com/bill.pdf")), Value(QStringLiteral("file:///etc/passwd")),
                  Value(QStringLiteral("javascript:alert(1)")), Value(QStringLiteral("http://example.org/"))};
  const QString path = package(Value(ValueObject{{QStringLiteral("note"), Value(QStringLiteral("From the phone"))},
                                                 {QStringLiteral("urls"), Value(urls)}}));
  writeFileAtomically(path + QStringLiteral("/Files/scan.pdf"), "%PDF-1.4");
  // A folder inside Files is neither returned as a file nor a reason to fail.
  QDir().mkpath(path + QStringLiteral("/Files/inner"));
  // On Unix this makes a symbolic link. It has a .pdf name but points outside the package, so it
  // must be left out although its suffix would fit.
  QFile::link(QStringLiteral("/etc/hostname"), path + QStringLiteral("/Files/elsewhere.pdf"));
  const ImportPackageContent content = readImportPackage(path);
  EXPECT_EQ(content.note, QStringLiteral("From the phone"));
  ASSERT_EQ(content.links.size(), 2u);
  EXPECT_EQ(content.links[0].host(), QStringLiteral("example.com"));
  ASSERT_EQ(content.files.size(), 1u);
  EXPECT_TRUE(content.files[0].endsWith(QLatin1String("/Files/scan.pdf")));
}

// Without Info.plist the note is unset rather than an empty text, and the PDF in Files is still
// found.
TEST_F(OpenItemsPackage, APackageWithoutInfoStillGivesItsFiles) {
  const QString path = package(std::nullopt);
  writeFileAtomically(path + QStringLiteral("/Files/a.pdf"), "%PDF-1.4");
  const ImportPackageContent content = readImportPackage(path);
  EXPECT_FALSE(content.note);
  EXPECT_EQ(content.files.size(), 1u);
}

class OpenItemsImport : public DelegateTest {};

// The trash of the desktop exists in the test's data folder.
QString trashedPath(const QString& name) {
  // On Linux this is XDG_DATA_HOME, or ~/.local/share when that is unset. The desktop trash keeps
  // the files themselves in Trash/files below it, under their old names if those are free.
  return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
      .filePath(QStringLiteral("Trash/files/") + name);
}

TEST_F(OpenItemsImport, ALedraMoveFileGoesToTheTrashAndTheOtherFileStays) {
  // writableLocation returns a path without creating it, so the folder is made before anything is
  // moved into a trash below it.
  QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
  std::shared_ptr<VXLedraLibrary> library = launchOnLibrary();
  ASSERT_TRUE(library);
  const QString moved = writeFile(QStringLiteral("in/LedraMove-scan.pdf"), qd::test::textPdf({QStringLiteral("Moved")}));
  const QString mine = writeFile(QStringLiteral("in/mine.pdf"), qd::test::textPdf({QStringLiteral("Mine")}));
  delegate_->openItems({QUrl::fromLocalFile(moved), QUrl::fromLocalFile(mine)}, true);
  ASSERT_TRUE(waitUntil([&] { return documentTitles(*library).size() == 2; }));
  // The move to the trash follows the import, so it gets a wait of its own after both documents
  // have appeared.
  ASSERT_TRUE(waitUntil([&] { return !QFileInfo::exists(moved); }, 10000));
  // A file that has left its old place could also have been deleted; finding it in the trash tells
  // the two apart.
  EXPECT_TRUE(QFileInfo::exists(trashedPath(QStringLiteral("LedraMove-scan.pdf"))));
  QTest::qWait(2500);  // past the removal's delay: the other file would be gone by now
  EXPECT_TRUE(QFileInfo::exists(mine));
}

// The two links without a PDF go first, into a library that is already open, so a document made
// from either of them would raise the count above 1.
TEST_F(OpenItemsImport, AnImportLinkWithAPdfImportsItAndOneWithoutImportsNothing) {
  std::shared_ptr<VXLedraLibrary> library = launchOnLibrary();
  ASSERT_TRUE(library);
  const QByteArray html = "<html><body>no pdf</body></html>";
  delegate_->openItems({QUrl(QStringLiteral("ledra://import?content=") + QString::fromLatin1(html.toBase64()))}, true);
  delegate_->openItems({QUrl(QStringLiteral("ledra://import"))}, true);
  const QByteArray pdf = qd::test::textPdf({QStringLiteral("From a web page")});
  delegate_->openItems({QUrl(QStringLiteral("ledra://import?content=") +
                             QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(pdf.toBase64()))))},
                       true);
  ASSERT_TRUE(waitUntil([&] { return documentTitles(*library).size() == 1; }));
  // Gives a late import from the first two links time to show. Without this pause the next line
  // would merely repeat the condition just waited for.
  QTest::qWait(500);
  EXPECT_EQ(documentTitles(*library).size(), 1);
}

TEST_F(OpenItemsImport, AnImportPackageOpensTheLibraryHiddenAndImportsWithItsNote) {
  VXAppDelegate& delegate = startDelegate(false);
  const QString path = folder_.filePath(QStringLiteral("share/x-ledra-package"));
  QDir().mkpath(path + QStringLiteral("/Files"));
  writeFileAtomically(path + QStringLiteral("/Files/scan.pdf"), qd::test::textPdf({QStringLiteral("Shared")}));
  // The list of urls is empty, so the one document expected below has to come from the Files
  // folder.
  writeFileAtomically(path + QStringLiteral("/Info.plist"),
                      writePropertyList(Value(ValueObject{{QStringLiteral("note"), Value(QStringLiteral("From Anna"))},
                                                          {QStringLiteral("urls"), Value(ValueArray{})}})));
  // The package arrives before the launch is reported as finished, when the test has opened no
  // library. It has to be kept until a library is there to import into.
  delegate.openItems({QUrl::fromLocalFile(path)}, false);
  delegate.applicationDidFinishLaunching(false, false);
  // The library is tested for null first, because there is none until the launch has opened one.
  ASSERT_TRUE(waitUntil([&] { return delegate.currentLibrary() && documentTitles(*delegate.currentLibrary()).size() == 1; }));
  EXPECT_EQ(documentNotes(*delegate.currentLibrary()), QStringList{QStringLiteral("From Anna")});
  // A package plans with display off, so the library is open and takes the document while its
  // window stays hidden.
  EXPECT_FALSE(delegate.libraries().document()->windowController()->libraryWindow()->isVisible());
  EXPECT_TRUE(QFileInfo::exists(path));  // the package stays where it is
}

TEST_F(OpenItemsImport, ALibraryWithTwoPdfsOpensTheLibraryAndImportsThemIntoIt) {
  std::shared_ptr<VXLedraLibrary> stored = launchOnLibrary();
  ASSERT_TRUE(stored);
  const QUrl given = makeLibrary(folder_.path(), QStringLiteral("Given"));
  const QString a = writeFile(QStringLiteral("a.pdf"), qd::test::textPdf({QStringLiteral("A")}));
  const QString b = writeFile(QStringLiteral("b.pdf"), qd::test::textPdf({QStringLiteral("B")}));
  delegate_->openItems({given, QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)}, true);
  // The library from the launch is still current at first. Comparing with stored keeps the wait
  // from ending on that one, and the titles are read from the newly opened library.
  ASSERT_TRUE(waitUntil([&] {
    std::shared_ptr<VXLedraLibrary> open = delegate_->currentLibrary();
    return open && open != stored && documentTitles(*open).size() == 2;
  }));
  EXPECT_EQ(QFileInfo(delegate_->currentLibrary()->fileURL().toLocalFile()).fileName(), QStringLiteral("Given.quilldesk"));
  EXPECT_EQ(documentTitles(*delegate_->currentLibrary()), (QStringList{QStringLiteral("a.pdf"), QStringLiteral("b.pdf")}));
}

// Both packages of one event are one batch: the later package's note is every document's.
TEST_F(OpenItemsImport, TwoPackagesInOneEventShareTheLaterNote) {
  std::shared_ptr<VXLedraLibrary> library = launchOnLibrary();
  ASSERT_TRUE(library);
  QList<QUrl> packages;
  // The loop sets the order of the URLs, so "second" is the later package. Each package holds one
  // PDF, which makes two documents in all.
  for (const char* name : {"first", "second"}) {
    const QString path = folder_.filePath(QStringLiteral("share/%1-ledra-package").arg(QString::fromLatin1(name)));
    QDir().mkpath(path + QStringLiteral("/Files"));
    writeFileAtomically(path + QStringLiteral("/Files/%1.pdf").arg(QString::fromLatin1(name)),
                        qd::test::textPdf({QString::fromLatin1(name)}));
    writeFileAtomically(path + QStringLiteral("/Info.plist"),
                        writePropertyList(Value(ValueObject{{QStringLiteral("note"), Value(QString::fromLatin1(name))}})));
    packages.append(QUrl::fromLocalFile(path));
  }
  delegate_->openItems(packages, false);
  ASSERT_TRUE(waitUntil([&] { return documentTitles(*library).size() == 2; }));
  EXPECT_EQ(documentNotes(*library), (QStringList{QStringLiteral("second"), QStringLiteral("second")}));
}

}  // namespace
}  // namespace qd::testing
