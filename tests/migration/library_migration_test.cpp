/*
 * Converts old packages built by the test fixtures and reads the results back from disk: info
 * file, settings, the single transaction file and the copied assets. readConverted gathers the
 * info and the decoded records into a Converted, whose lookup by uid lets the tests compare single
 * values. The conversion must have run before it is called. Further tests hash the old package
 * before and after, and build small libraries of their own for asset types and missing uids.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "foundation/json.h"
#include "foundation/uid.h"
#include "library/migration/library_migration.h"
#include "platform/kit/atomic_file.h"
#include "platform/kit/dates.h"
#include "sample_old_library.h"
#include "sync/asset_url.h"
#include "sync/checksum.h"
#include "sync/info_file.h"
#include "sync/transaction.h"

namespace qd::testing {
namespace {

using Sample = SampleOldLibrary;

// The converted package: its one client, its records by uid and its assets.
struct Converted {
  QString path;
  QString clientId;
  std::optional<SyncInfoFile> info;
  ValueArray records;

  const Value& record(const QString& uid) const {
    for (const Value& record : records) {
      if (record["_id"] == Value(uid)) return record;
    }
    // Static because the method returns a reference, which must stay valid after the call. An
    // unknown uid gives this empty value, so the test goes on and fails at its comparison.
    static const Value kNone;
    return kNone;
  }
};

Converted readConverted(const QString& path) {
  // The slash makes the URL name a folder: by URL rules, names resolved against it land inside the
  // package and not beside it.
  Converted converted{path, {}, readInfoFile(QUrl::fromLocalFile(path + QStringLiteral("/"))), {}};
  // The client id is made during the conversion, so the test learns it from the only folder under
  // transactions.
  const QStringList clients = QDir(path + QStringLiteral("/transactions")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  EXPECT_EQ(clients.size(), 1);
  // value(0) gives an empty string for an empty list, so a missing folder shows up as failed
  // expectations and not as a crash.
  converted.clientId = clients.value(0);
  const QString file = path + QStringLiteral("/transactions/") + converted.clientId + QStringLiteral("/1/0.dat");
  const std::optional<QByteArray> bytes = readWholeFile(file);
  EXPECT_TRUE(bytes.has_value()) << file.toStdString();
  TransactionDecodeError error;
  // If the file could not be read, empty bytes are decoded instead. The expectations here don't
  // end the function, so a failure leaves records empty and the caller's own checks run on.
  const std::optional<DecodedTransaction> decoded = decodeTransaction(bytes.value_or(QByteArray()), &error);
  EXPECT_TRUE(decoded.has_value()) << error.description().toStdString();
  if (decoded) converted.records = decoded->changes;
  return converted;
}

// Sorted, so that the comparison doesn't depend on the order in which the object yields its keys.
QStringList keysOf(const Value& record) {
  QStringList keys;
  for (const auto& [key, value] : record.toObject()) keys << key;
  keys.sort();
  return keys;
}

// Works on its own copy, which lets the expected keys below be written in groups rather than in
// alphabetical order.
QStringList sorted(QStringList list) {
  list.sort();
  return list;
}

// GoogleTest builds a new fixture object for each test, so each one converts its own sample
// library. The destination lies in the folder that holds the old package, not in the package
// itself.
class LibraryMigrationTest : public ::testing::Test {
 protected:
  QString destination() const { return sample_.fixture.folder() + QStringLiteral("/New Books.quilldesk"); }
  QUrl destinationUrl() const { return QUrl::fromLocalFile(destination()); }

  Sample sample_;
};

TEST_F(LibraryMigrationTest, WritesTheInfoFileTheSettingsAndOneTransactionFileOfANewClient) {
  // The conversion returns an error on failure, so nullopt means that it succeeded.
  ASSERT_EQ(migrateLibraryToNG(sample_.fixture.url(), destinationUrl()), std::nullopt);
  const Converted converted = readConverted(destination());
  ASSERT_TRUE(converted.info.has_value());
  EXPECT_EQ(converted.info->workspaceType, QStringLiteral("ledra2"));
  EXPECT_EQ(converted.info->apiVersion, 3);
  EXPECT_EQ(converted.info->workspaceId.size(), 26);
  // The client named as the creator must be the one whose folder holds the transaction file, while
  // the workspace gets an id of its own.
  EXPECT_EQ(converted.info->createClientId, converted.clientId);
  EXPECT_NE(converted.info->workspaceId, converted.clientId);
  // The settings are compared as raw bytes: they have to be copied as they are, not read and
  // written anew.
  EXPECT_EQ(readWholeFile(destination() + QStringLiteral("/Settings.plist")), sample_.settings);
  EXPECT_EQ(QDir(destination() + QStringLiteral("/assets")).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
            QStringList{converted.clientId});

  // Categories, senders as contacts, documents, tags; address-book contacts stay behind.
  QStringList types;
  // The list isn't sorted, so this fixes the order of the records as well as their number: 2
  // categories, 2 contacts, 3 documents and 2 tags make the 9 that later tests count.
  for (const Value& record : converted.records) types << record["_type"].toString();
  EXPECT_EQ(types, (QStringList{"category", "category", "contact", "contact", "doc", "doc", "doc", "tag", "tag"}));
  for (const Value& record : converted.records) {
    EXPECT_EQ(record["_v"], Value(0));
    EXPECT_FALSE(record.contains("_deleted"));
  }
}

TEST_F(LibraryMigrationTest, EachKindOfRecordCarriesItsKeys) {
  ASSERT_EQ(migrateLibraryToNG(sample_.fixture.url(), destinationUrl()), std::nullopt);
  const Converted converted = readConverted(destination());
  // Compared as it stands with the sorted keys of a category and a tag, so it has to be kept in
  // order; the underscore sorts before the small letters.
  const QStringList named{"_id", "_type", "_v", "hide", "notes", "title"};
  EXPECT_EQ(keysOf(converted.record(Sample::kCategoryUid)), named);
  EXPECT_EQ(keysOf(converted.record(Sample::kTagA)), named);
  EXPECT_EQ(keysOf(converted.record(Sample::kSenderUid)), sorted(named + QStringList{"iban"}));
  // The note's gross, contact and asset are null, yet their keys are expected here: an empty field
  // is written as null, not left out.
  EXPECT_EQ(keysOf(converted.record(Sample::kNoteUid)),
            sorted(named + QStringList{"created", "updated", "name", "reference", "content", "credit", "star",
                                       "busy", "ocr", "confirmed", "gross", "amount", "tax", "currency",
                                       "exchangeRate", "date", "paymentDate", "importGroupDate", "category",
                                       "contact", "tags", "taxDetails", "iban", "metaData", "url", "asset",
                                       "assetOriginal"}));
}

TEST_F(LibraryMigrationTest, DocumentValuesAreConvertedToTheirChangeRecordForms) {
  ASSERT_EQ(migrateLibraryToNG(sample_.fixture.url(), destinationUrl()), std::nullopt);
  const Converted converted = readConverted(destination());
  const Value& invoice = converted.record(Sample::kInvoiceUid);
  // Times are stored in whole seconds since 1970, not in milliseconds.
  const int64_t created = sample_.invoiceCreated.toSecsSinceEpoch();
  EXPECT_EQ(invoice["created"], Value(created));
  EXPECT_EQ(invoice["updated"], Value(created));  // the creation time, not the old change time
  // Days are stored as one number, year * 10000 + month * 100 + day: 2023 * 10000 + 3 * 100 + 10 =
  // 20230310 for 10 March 2023.
  EXPECT_EQ(invoice["date"], Value(int64_t{20230310}));
  EXPECT_EQ(invoice["paymentDate"], Value(int64_t{20230314}));
  EXPECT_EQ(invoice["importGroupDate"], Value::null());
  EXPECT_EQ(invoice["star"], Value(true));
  EXPECT_EQ(invoice["hide"], Value(false));
  EXPECT_EQ(invoice["credit"], Value(false));
  EXPECT_EQ(invoice["ocr"], Value(true));
  // Comparing the JSON text pins down the written form: a bare 119, neither 119.0 nor a quoted
  // string.
  EXPECT_EQ(stableJSONString(invoice["gross"]), QStringLiteral("119"));
  EXPECT_EQ(stableJSONString(invoice["tax"]), QStringLiteral("19"));
  EXPECT_EQ(invoice["exchangeRate"], Value(true));  // the change log's form of the number 1
  EXPECT_EQ(invoice["currency"], Value("EUR"));
  EXPECT_EQ(invoice["url"], Value("https://shop.example/117"));
  EXPECT_EQ(invoice["category"], Value(Sample::kCategoryUid));
  EXPECT_EQ(invoice["contact"], Value(Sample::kSenderUid));
  EXPECT_EQ(invoice["iban"], Value("DE02120300000000202051"));
  // Tags are an object with the uid of each tag as key and 1 as value, not a list.
  EXPECT_EQ(stableJSONString(invoice["tags"]),
            QStringLiteral("{\"%1\":1,\"%2\":1}").arg(Sample::kTagA, Sample::kTagB));
  // Of two tax values at 19 percent the later one stays; one without amount is left out.
  EXPECT_EQ(stableJSONString(invoice["taxDetails"]), QStringLiteral("{\"19\":9,\"5.5\":1.1}"));

  // The note covers the empty forms, which differ by field: its times are 0, its gross, contact
  // and iban are null, and its tags and taxDetails are empty objects.
  const Value& note = converted.record(Sample::kNoteUid);
  EXPECT_EQ(note["created"], Value(0));
  EXPECT_EQ(note["updated"], Value(0));
  EXPECT_EQ(note["hide"], Value(true));
  EXPECT_EQ(note["star"], Value(false));
  // A rate other than 1 stays a number, where the invoice's rate of 1 became true.
  EXPECT_EQ(stableJSONString(note["exchangeRate"]), QStringLiteral("1.25"));
  EXPECT_EQ(note["gross"], Value::null());
  EXPECT_EQ(note["contact"], Value::null());
  EXPECT_EQ(note["iban"], Value::null());
  EXPECT_EQ(stableJSONString(note["tags"]), QStringLiteral("{}"));
  EXPECT_EQ(stableJSONString(note["taxDetails"]), QStringLiteral("{}"));

  EXPECT_EQ(converted.record(Sample::kSenderUid)["iban"], Value("DE89370400440532013000"));
  EXPECT_EQ(converted.record(Sample::kCategoryUid)["notes"], Value("paper and ink"));
  EXPECT_EQ(converted.record(QStringLiteral("cat0000000000000000000000b"))["hide"], Value(true));
}

TEST_F(LibraryMigrationTest, StoredFilesBecomeAssetsNumberedAcrossTheLibrary) {
  ASSERT_EQ(migrateLibraryToNG(sample_.fixture.url(), destinationUrl()), std::nullopt);
  const Converted converted = readConverted(destination());
  struct Expected {
    QString uid;
    const char* key;
    int64_t index;
    QByteArray bytes;
    QString type;
    QString name;
  };
  // The index doesn't start again with each document: the invoice's two files take 0 and 1, and
  // the scan goes on with 2.
  const Expected expected[] = {
      {Sample::kInvoiceUid, "asset", 0, sample_.invoicePdf, "application/pdf", "file.pdf"},
      {Sample::kInvoiceUid, "assetOriginal", 1, sample_.originalPdf, "application/pdf", "file.pdf"},
      // No type and no extension in the storage record.
      {Sample::kScanUid, "asset", 2, sample_.scanBytes, "application/octet-stream", "file.bin"},
  };
  for (const Expected& file : expected) {
    SCOPED_TRACE(file.key);
    // Client, index, size, type, name and checksum are all taken from the URL in the record, so
    // the record alone must be enough to find and verify the file.
    const std::optional<AssetInfo> info = assetInfoFromAssetUrl(converted.record(file.uid)[file.key].toString());
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->clientId, converted.clientId);
    EXPECT_EQ(info->index, file.index);
    EXPECT_EQ(info->size, file.bytes.size());
    EXPECT_EQ(info->type, file.type);
    EXPECT_EQ(info->name, file.name);
    EXPECT_EQ(info->checksum, checksumText(file.bytes));
    // The first arg call fills %1 and %2 together, and the second puts the index in %3, so the
    // copy of the scan is expected at assets/<client>/1/2.dat.
    const QString copy = QStringLiteral("%1/assets/%2/1/%3.dat").arg(destination(), converted.clientId).arg(file.index);
    EXPECT_EQ(readWholeFile(copy), file.bytes);
  }
  // A document whose file is missing from the old package, and one without a file.
  EXPECT_EQ(converted.record(Sample::kNoteUid)["asset"], Value::null());
  EXPECT_EQ(converted.record(Sample::kNoteUid)["assetOriginal"], Value::null());
  EXPECT_EQ(converted.record(Sample::kScanUid)["assetOriginal"], Value::null());
  // Exactly the three files above: the one missing from the old package must not leave an empty
  // copy behind.
  EXPECT_EQ(QDir(QStringLiteral("%1/assets/%2/1").arg(destination(), converted.clientId)).entryList(QDir::Files).size(), 3);
}

TEST_F(LibraryMigrationTest, TheOldPackageStaysByteForByte) {
  // Comparing the two maps covers the set of files as well as their content, so a file added to
  // the old package fails the test too.
  const QHash<QString, QByteArray> before = fileHashes(sample_.fixture.path());
  ASSERT_EQ(migrateLibraryToNG(sample_.fixture.url(), destinationUrl()), std::nullopt);
  EXPECT_EQ(fileHashes(sample_.fixture.path()), before);
}

TEST_F(LibraryMigrationTest, APackageWithoutSettingsConvertsWithoutThem) {
  // Asserted, because with the settings still in place the rest would not test what it is meant
  // to.
  ASSERT_TRUE(QFile::remove(sample_.fixture.path() + QStringLiteral("/Settings.plist")));
  ASSERT_EQ(migrateLibraryToNG(sample_.fixture.url(), destinationUrl()), std::nullopt);
  // Missing settings are no error, and no empty file is written in their place.
  EXPECT_FALSE(QFileInfo::exists(destination() + QStringLiteral("/Settings.plist")));
  EXPECT_EQ(readConverted(destination()).records.size(), 9u);
}

// A store still open in the old application keeps its last writes in the write-ahead log;
// they are converted, and neither the log nor the store is touched.
TEST(LibraryMigrationLogTest, RecordsStillInTheWriteAheadLogAreConverted) {
  SampleOldLibrary sample(EntityNumbering::alphabetical, /*keepLog=*/true);
  // Guards the setup: without a log file the test would pass while reading only the main store.
  ASSERT_TRUE(QFileInfo::exists(sample.fixture.path() + QStringLiteral("/Database.sqlite-wal")));
  const QHash<QString, QByteArray> before = fileHashes(sample.fixture.path());
  const QString destination = sample.fixture.folder() + QStringLiteral("/New.quilldesk");
  ASSERT_EQ(migrateLibraryToNG(sample.fixture.url(), QUrl::fromLocalFile(destination)), std::nullopt);
  EXPECT_EQ(readConverted(destination).records.size(), 9u);
  // SQLite normally folds the log into the database and removes it when the last connection
  // closes, so reading the store in place could change both. The equal hashes rule that out.
  EXPECT_EQ(fileHashes(sample.fixture.path()), before);
}

// Entity numbers are the store's own, read from its primary-key table.
TEST(LibraryMigrationNumberingTest, EntitiesAreFoundByTheStoresOwnNumbers) {
  SampleOldLibrary sample(EntityNumbering::reversed);
  // Guards the setup: if the reversed numbering left this entity at 5, a fixed number in the
  // converter could go unnoticed.
  ASSERT_NE(sample.fixture.entityNumber("DocumentEntity"), 5);
  const QString destination = sample.fixture.folder() + QStringLiteral("/New.quilldesk");
  ASSERT_EQ(migrateLibraryToNG(sample.fixture.url(), QUrl::fromLocalFile(destination)), std::nullopt);
  const Converted converted = readConverted(destination);
  EXPECT_EQ(converted.records.size(), 9u);
  // The count alone doesn't show that the links between documents and tags were followed under the
  // reversed numbers, so they are checked as well.
  EXPECT_EQ(stableJSONString(converted.record(SampleOldLibrary::kInvoiceUid)["tags"]),
            QStringLiteral("{\"%1\":1,\"%2\":1}").arg(SampleOldLibrary::kTagA, SampleOldLibrary::kTagB));
}

}  // namespace
}  // namespace qd::testing

namespace qd::testing {
namespace {

// The asset's MIME type comes from the stored type identifier, from the extension where the
// identifier is unknown, and is plain data without identifier.
TEST(LibraryMigrationTypesTest, AssetTypesFollowTheStoredTypeIdentifiers) {
  // An invalid QVariant in uti or extension means that the storage row is written without that
  // column.
  struct Case {
    QVariant uti;
    QVariant extension;
    QString type;
    QString name;
  };
  // The extension goes into the file name even where it doesn't decide the type: the last case has
  // pdf but no identifier, so it stays application/octet-stream and is still called file.pdf.
  // Without an extension the name ends in bin.
  const Case cases[] = {
      {QStringLiteral("public.jpeg"), QStringLiteral("jpg"), "image/jpeg", "file.jpg"},
      {QStringLiteral("com.example.unknown"), QStringLiteral("png"), "image/png", "file.png"},
      {QStringLiteral("com.example.unknown"), QVariant(), "application/octet-stream", "file.bin"},
      {QVariant(), QStringLiteral("pdf"), "application/octet-stream", "file.pdf"},
  };
  OldLibraryFixture fixture;
  int n = 0;
  for (const Case& c : cases) {
    // One string serves as uid of the storage row and of the document, as name of the stored file
    // and as its content. Counting n again from 0 in the same order therefore finds each case's
    // record after the conversion.
    const QString uid = QStringLiteral("storage%1").arg(n++);
    std::map<QString, QVariant> storage{{"uid", uid}};
    if (c.uti.isValid()) storage["uti"] = c.uti;
    if (c.extension.isValid()) storage["extension"] = c.extension;
    fixture.addStoredFile(uid, uid.toUtf8());
    // Rows are inserted from the inside out, since each one needs the number of the row it refers
    // to: storage first, then file, then document.
    const qlonglong file = fixture.insert("FileEntity", {{"storage", qlonglong(fixture.insert("FileStorageEntity", storage))}});
    fixture.insert("DocumentEntity", {{"uid", uid}, {"documentFile", file}});
  }
  // All rows have to be inserted before this point, as the conversion below reads the finished
  // package.
  fixture.close();
  const QString destination = fixture.folder() + QStringLiteral("/New.quilldesk");
  ASSERT_EQ(migrateLibraryToNG(fixture.url(), QUrl::fromLocalFile(destination)), std::nullopt);
  const Converted converted = readConverted(destination);
  n = 0;
  for (const Case& c : cases) {
    const std::optional<AssetInfo> info =
        assetInfoFromAssetUrl(converted.record(QStringLiteral("storage%1").arg(n++))["asset"].toString());
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->type, c.type) << c.uti.toString().toStdString();
    EXPECT_EQ(info->name, c.name);
  }
}

// A null id would make every other device drop the record: each gets a fresh uid.
TEST(LibraryMigrationTypesTest, RecordsWithoutUidGetAFreshOne) {
  OldLibraryFixture fixture;
  fixture.insert("CategoryEntity", {{"title", "Nameless"}});
  fixture.insert("DocumentEntity", {{"title", "Orphan"}});
  fixture.close();
  const QString destination = fixture.folder() + QStringLiteral("/New.quilldesk");
  ASSERT_EQ(migrateLibraryToNG(fixture.url(), QUrl::fromLocalFile(destination)), std::nullopt);
  const Converted converted = readConverted(destination);
  // Asserted, because the last check reads records 0 and 1 by index.
  ASSERT_EQ(converted.records.size(), 2u);
  for (const Value& record : converted.records) EXPECT_TRUE(isUid(record["_id"].toString())) << record["title"].toString().toStdString();
  // Two valid uids aren't enough: one shared substitute would make two records look like the same
  // one.
  EXPECT_NE(converted.records[0]["_id"], converted.records[1]["_id"]);
}

}  // namespace
}  // namespace qd::testing
