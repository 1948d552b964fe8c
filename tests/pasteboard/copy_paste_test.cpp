// Copying documents: the clipboard data of a selection, and pasting it into this library and
// into another one.

#include "pasteboard_fixture.h"

#include "foundation/json.h"
#include "import/pasteboard/pasteboard_reader.h"
#include "import/pasteboard/pasteboard_types.h"
#include "import/pasteboard/pasteboard_writer.h"
#include "text_pdf.h"

#include <QBuffer>
#include <QDir>
#include <QImage>

#include <map>

namespace qd::test {
namespace {

// Each format of the data as one file, for looking at what other programs receive.
void writeArtifacts(const QMimeData& data) {
  // The macro has to be a string literal, since it is joined with the rest of the path at compile
  // time.
  const QDir folder(QStringLiteral(QUILLDESK_ARTIFACTS "/pasteboard"));
  ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
  for (const QString& format : data.formats()) {
    // A slash in a format would name a subfolder: "text/uri-list" is written as "text_uri-list".
    QFile file(folder.filePath(QString(format).replace(QLatin1Char('/'), QLatin1Char('_'))));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data.data(format));
  }
}

// The library's own data under one of its type names, decoded. Data that can't be decoded fails
// the test and gives an empty value, so the checks after it still run.
Value generation(const QMimeData& data, const QString& type) {
  std::optional<Value> object = decodeOwnItem(data.data(type));
  EXPECT_TRUE(object) << type.toStdString();
  return object.value_or(Value());
}

using CopyPasteTest = PasteboardTest;

// One clipboard object goes through three steps: its files are read directly, it is pasted back
// into the library it came from, and then into a second library. The order matters, because the
// paste into the second has to work after the first is closed.
TEST_F(CopyPasteTest, TwoDocumentsCopiedFromOneLibraryArePastedIntoAnotherWithEqualFiles) {
  const QByteArray first = "%PDF-1.4 first stored file";
  const QByteArray second = "%PDF-1.4 second stored file";
  const auto copied = std::vector{makeDocument(QStringLiteral("Rent"), first), makeDocument(QStringLiteral("Power"), second)};
  const std::unique_ptr<QMimeData> data = pasteboardDataForDocuments(copied, library_);
  writeArtifacts(*data);

  // File managers get real copies under the export names.
  ASSERT_EQ(data->urls().size(), 2);
  QStringList copies;
  for (const QUrl& url : data->urls()) {
    QFile copy(url.toLocalFile());
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    copies << QString::fromLatin1(copy.readAll());
  }
  EXPECT_EQ(copies, (QStringList{QString::fromLatin1(first), QString::fromLatin1(second)}));
  EXPECT_TRUE(data->data(kGnomeCopiedFilesFormat).startsWith("copy\nfile://"));

  // Back into the opening it came from: nothing imported, still taken.
  EXPECT_TRUE(readPasteboard(*data, library_));
  // Lets any import that was wrongly started finish, so that it would show in the count.
  waitForImports(*import_);
  EXPECT_EQ(documents().size(), 2u);
  EXPECT_EQ(selectedNodes_, QStringList{QStringLiteral("filter/recent")});

  // Closed before the paste, so the files must come from what was copied and not from a library
  // still open.
  library_->close();
  openB();
  EXPECT_TRUE(readPasteboard(*data, libraryB_));
  waitForImports(*importB_);
  // Keyed by title, so the order in which the two imports finish doesn't matter.
  std::map<QString, QByteArray> pasted;
  for (const auto& document : documentsOf(*libraryB_)) pasted[document->title()] = document->qyAssetData().value_or("");
  EXPECT_EQ(pasted, (std::map<QString, QByteArray>{{QStringLiteral("Power"), second}, {QStringLiteral("Rent"), first}}));
}

// The middle document has no file and no details. It must still be listed in all three generations
// of the format, with empty strings where it has nothing to say.
TEST_F(CopyPasteTest, ThreeDocumentsGiveOneItemListingAllWithSortedKeysAndEmptyTexts) {
  const auto documents = std::vector{makeDocument(QStringLiteral("A"), QByteArray("%PDF-1.4 a")),
                                     makeDocument(QStringLiteral("B"), std::nullopt),
                                     makeDocument(QStringLiteral("C"), QByteArray("%PDF-1.4 c"))};
  const std::unique_ptr<QMimeData> data = pasteboardDataForDocuments(documents, library_);
  // Compared as text, because decoding would lose the order of the keys: apiVersion, creator,
  // creatorVersion, id, items, type.
  const QString third = QString::fromUtf8(data->data(kOwnPasteboardType3));
  EXPECT_TRUE(third.startsWith(QStringLiteral(R"({"apiVersion":"1.0","creator":"Quilldesk","creatorVersion":"2.1","id":")") +
                               library_->uid() + QStringLiteral(R"(","items":[)")))
      << third.toStdString();
  EXPECT_TRUE(third.endsWith(QStringLiteral(R"(],"type":"ledra"})")));
  EXPECT_EQ(generation(*data, kOwnPasteboardType3)[QStringLiteral("items")].size(), 3u);

  const Value second = generation(*data, kOwnPasteboardType2);
  // This generation has name and version in one string; the third keeps them in two keys.
  EXPECT_EQ(second[QStringLiteral("creator")].toString(), QStringLiteral("Quilldesk 2.1"));
  ASSERT_EQ(second[QStringLiteral("items")].size(), 3u);
  // Index 1 is "B", the document without a file.
  const Value& v2 = second[QStringLiteral("items")].at(1);
  // Compared with an empty string and not merely tested for being empty, so a key that is left out
  // fails.
  for (const char* key : {"date", "note", "reference", "url"}) EXPECT_EQ(v2[key], Value(QString())) << key;
  EXPECT_EQ(v2[QStringLiteral("provider")][QStringLiteral("title")], Value(QString()));
  EXPECT_EQ(v2[QStringLiteral("amounts")][QStringLiteral("gross")], Value(QString()));

  const Value first = generation(*data, kOwnPasteboardType);
  ASSERT_EQ(first[QStringLiteral("items")].size(), 3u);
  const Value& v1 = first[QStringLiteral("items")].at(1);
  for (const char* key : {"category", "categoryUUID", "date", "note", "provider", "providerUUID", "url"})
    EXPECT_EQ(v1[key], Value(QString())) << key;
  // Three documents are listed, but only "A" and "C" have a file to offer.
  EXPECT_EQ(data->urls().size(), 2) << "a document without file has no file entry";
}

// The id of a copy is otherwise that of its library. Without one it must not be empty, and two
// copies of the same documents must not share it.
TEST_F(CopyPasteTest, WithoutLibraryEachCopyHasAFreshId) {
  const auto documents = std::vector{makeDocument(QStringLiteral("A"), std::nullopt)};
  const Value one = generation(*pasteboardDataForDocuments(documents, nullptr), kOwnPasteboardType3);
  const Value two = generation(*pasteboardDataForDocuments(documents, nullptr), kOwnPasteboardType3);
  EXPECT_FALSE(one[QStringLiteral("id")].toString().isEmpty());
  EXPECT_NE(one[QStringLiteral("id")], two[QStringLiteral("id")]);
}

// The smallest own data a paste can read: the id of the source library and one document. Its title
// repeats its id, so a test can tell by the title where a document came from.
QByteArray ownItem(const QString& id, const QString& documentId) {
  return encodeOwnItem(Value{{QStringLiteral("id"), id},
                             {QStringLiteral("items"), Value(ValueArray{Value{{QStringLiteral("id"), documentId},
                                                                              {QStringLiteral("title"), documentId}}})}});
}

TEST_F(CopyPasteTest, OwnDataOfferedWithAPdfIsReadAsOwnOnly) {
  QMimeData data;
  // The id differs from that of the library under test, so the data counts as coming from
  // elsewhere and is imported.
  data.setData(kOwnPasteboardType3, ownItem(QStringLiteral("another-library"), QStringLiteral("own-doc")));
  data.setData(kPdfFormat, invoicePdf());
  EXPECT_TRUE(readPasteboard(data, library_));
  waitForImports(*import_);
  // Taking the PDF as well would make two documents.
  ASSERT_EQ(documents().size(), 1u);
  EXPECT_EQ(documents().front()->title(), "own-doc");
}

// The clipboard offers one thing in two formats, with different invoices in them. The count of 2
// is the existing document and one new one, so only one of the formats was used. PDF data does not
// replace the file of the document named as target, unlike the dropped file in the next test.
TEST_F(CopyPasteTest, APdfOfferedWithAUrlMakesANewDocumentNotTheExistingOne) {
  const auto existing = makeDocument(QStringLiteral("Existing"), QByteArray("%PDF-1.4 kept"));
  QMimeData data;
  data.setData(kPdfFormat, invoicePdf());
  data.setUrls({QUrl::fromLocalFile(write(QStringLiteral("other.pdf"), invoicePdf(QStringLiteral("Other Ltd"), 5)))});
  EXPECT_TRUE(readPasteboard(data, library_, existing->objectId()));
  waitForImports(*import_);
  EXPECT_EQ(documents().size(), 2u);
  EXPECT_EQ(existing->qyAssetData(), QByteArray("%PDF-1.4 kept"));
}

TEST_F(CopyPasteTest, ADroppedFileGoesIntoTheExistingDocument) {
  const auto existing = makeDocument(QStringLiteral("Existing"), QByteArray("%PDF-1.4 replaced"));
  const QByteArray pdf = invoicePdf(QStringLiteral("Dropped Ltd"), 8);
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(write(QStringLiteral("dropped.pdf"), pdf))});
  EXPECT_TRUE(readPasteboard(data, library_, existing->objectId()));
  // The paste returns before the file is in place, so the test waits for the new content first and
  // for the imports after that.
  EXPECT_TRUE(QTest::qWaitFor([&] { return existing->qyAssetData() == pdf; }, 60000));
  waitForImports(*import_);
  // The file went into the target; a new document beside it would make two.
  EXPECT_EQ(documents().size(), 1u);
}

TEST_F(CopyPasteTest, ImageDataBecomesANewDocument) {
  QImage image(200, 100, QImage::Format_RGB32);
  image.fill(Qt::white);
  QByteArray png;
  QBuffer buffer(&png);
  // The image is encoded into the byte array through the buffer; save is only tried when the
  // buffer could be opened.
  ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG"));
  QMimeData data;
  data.setData(QStringLiteral("image/png"), png);
  EXPECT_TRUE(readPasteboard(data, library_));
  EXPECT_TRUE(QTest::qWaitFor([&] { return documents().size() == 1; }, 60000));
  waitForImports(*import_);
}

TEST_F(CopyPasteTest, MalformedOwnDataIsSkippedAndTheFilesOfTheDropImport) {
  QMimeData data;
  // JSON cut off inside its list. Own data normally wins over other formats, so this shows that
  // data which can't be decoded gives way to the URLs instead of ending the paste.
  data.setData(kOwnPasteboardType3, R"({"id": "x", "items": [)");
  data.setUrls({QUrl::fromLocalFile(write(QStringLiteral("a.pdf"), invoicePdf())),
                QUrl::fromLocalFile(write(QStringLiteral("b.pdf"), invoicePdf(QStringLiteral("B Ltd"), 2)))});
  EXPECT_TRUE(readPasteboard(data, library_));
  waitForImports(*import_);
  EXPECT_EQ(documents().size(), 2u) << "each URL of the list is an item of its own";
}

// The third URL has an accepted scheme but no host, so checking the scheme alone would let it
// through.
TEST_F(CopyPasteTest, UrlsOtherThanFilesAndWebAddressesAreNotTaken) {
  QMimeData data;
  data.setUrls({QUrl(QStringLiteral("mailto:someone@example.org")), QUrl(QStringLiteral("ftp://example.org/a.pdf")),
                QUrl(QStringLiteral("https:no-host"))});
  EXPECT_FALSE(readPasteboard(data, library_));
  // Accepted data selects "filter/recent"; refused data must leave the selection alone.
  EXPECT_TRUE(selectedNodes_.isEmpty());
}

}  // namespace
}  // namespace qd::test
