/*
 * Creates library packages in a temporary folder and checks what lands on disk: an info file and a
 * transaction file with two records. The client id in the info file names the transaction's
 * folder, so the tests read that file first and build the path from it. createLibraryPackage()
 * returns no value on success and an error text on failure. Creating a package where one exists
 * moves the old one to the trash first, so two tests also look at the user's data folder or
 * redirect it.
 */
#include "library/new_library/create_library.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "foundation/device_id.h"
#include "library/new_library/initial_records.h"
#include "model/tokens/standard_tokens.h"
#include "sync/info_file.h"
#include "sync/transaction.h"

namespace qd {
namespace {

// Lists files, not folders, relative to the root. Hidden ones are included so that leftovers show
// up, and sorting makes the result independent of the order in which the file system returns them.
QStringList filesBelow(const QString& root) {
  QStringList files;
  QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) files << QDir(root).relativeFilePath(it.next());
  files.sort();
  return files;
}

// A file that cannot be opened gives empty bytes, just as an empty file does.
QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The keys keep the order in which the object yields them, and the check of the local record
// compares that order too.
QStringList keysOf(const Value& record) {
  QStringList keys;
  for (const auto& [key, value] : record.toObject()) keys << key;
  return keys;
}

// Each test gets a folder of its own, removed afterwards. The package path inside it does not
// exist until a test creates the library.
class CreateLibraryTest : public ::testing::Test {
 protected:
  QString packagePath() const { return dir_.filePath(QStringLiteral("Books.quilldesk")); }
  QUrl packageUrl() const { return QUrl::fromLocalFile(packagePath()); }
  QTemporaryDir dir_;
};

TEST_F(CreateLibraryTest, WritesExactlyTheInfoFileAndTheInitialRecords) {
  ASSERT_EQ(createLibraryPackage(packageUrl(), QStringLiteral("EUR"),
                                 {{QStringLiteral("19"), {19}}, {QStringLiteral("7"), {7}}}),
            std::nullopt);

  const std::optional<SyncInfoFile> info = readInfoFile(packageUrl());
  ASSERT_TRUE(info);
  const QString client = info->createClientId;
  // The whole list is compared, so an extra file such as a forgotten temporary one fails the test
  // too.
  EXPECT_EQ(filesBelow(packagePath()), (QStringList{QStringLiteral("info.json"),
                                                    QStringLiteral("transactions/%1/1/0.dat").arg(client)}));
  // The workspace and the client that created it have separate ids.
  EXPECT_NE(info->workspaceId, client);

  const std::optional<DecodedTransaction> file =
      decodeTransaction(readAll(packagePath() + QStringLiteral("/transactions/%1/1/0.dat").arg(client)));
  ASSERT_TRUE(file);
  ASSERT_EQ(file->changes.size(), 2u);
  // The order of the changes is fixed: the shared settings come first, the record for this device
  // second.
  const Value& settings = file->changes[0];
  const Value& local = file->changes[1];
  // The count catches an additional key, which the checks by name below would let through. A new
  // setting means changing this number.
  EXPECT_EQ(keysOf(settings).size(), 23);
  EXPECT_EQ(keysOf(local),
            (QStringList{"_deleted", "_id", "_type", "_v", "created", "lExportPDF", "lExportXLS"}));
  for (const char* key :
       {"sShowTitle", "sShowTax", "sShowContact", "sShowCategory", "sShowTag", "sShowNotes", "sShowPayment",
        "sShowBank", "sTemplateBankReason", "sTemplateExport", "sTemplatePDFBottomLeft",
        "sTemplatePDFBottomRight", "sTemplatePDFTopLeft", "sTemplatePDFTopRight", "sTemplateReference"}) {
    EXPECT_TRUE(keysOf(settings).contains(QLatin1String(key))) << key;
  }
  // Template texts are compared with the defaults from the code, not with literals, so rewording a
  // default does not break this test.
  for (const QString& key : templateSettingKeys())
    EXPECT_EQ(settings[key].toString(), defaultTemplateText(key)) << key.toStdString();
  EXPECT_EQ(settings[QStringLiteral("_id")].toString(), kSharedSettingsUid);
  EXPECT_EQ(settings[QStringLiteral("_type")].toString(), QStringLiteral("settings"));
  EXPECT_EQ(settings[QStringLiteral("sCurrency")].toString(), QStringLiteral("EUR"));
  EXPECT_EQ(taxRateMapFromValue(settings[QStringLiteral("sTaxRates")]),
            (TaxRateMap{{QStringLiteral("19"), {19}}, {QStringLiteral("7"), {7}}}));
  EXPECT_EQ(settings[QStringLiteral("sShowReference")], Value(false));
  EXPECT_EQ(settings[QStringLiteral("_v")], Value(int64_t(0)));
  // The local record's id is the id of this device, while the settings use one fixed id.
  EXPECT_EQ(local[QStringLiteral("_id")].toString(), currentDeviceId());
  EXPECT_EQ(local[QStringLiteral("_type")].toString(), QStringLiteral("local"));
}

TEST_F(CreateLibraryTest, NoTaxRatesGiveAnEmptyObject) {
  ASSERT_EQ(createLibraryPackage(packageUrl(), QStringLiteral("USD"), {}), std::nullopt);
  const QString client = readInfoFile(packageUrl())->createClientId;
  const std::optional<DecodedTransaction> file =
      decodeTransaction(readAll(packagePath() + QStringLiteral("/transactions/%1/1/0.dat").arg(client)));
  ASSERT_TRUE(file);
  // The key is there with an empty object as its value, not missing or null.
  EXPECT_EQ(file->changes[0][QStringLiteral("sTaxRates")], Value(ValueObject{}));
}

TEST_F(CreateLibraryTest, AnExistingLibraryGoesToTheTrashFirst) {
  ASSERT_EQ(createLibraryPackage(packageUrl(), QStringLiteral("EUR"), {}), std::nullopt);
  // Read before the second call, which replaces the info file at the same path.
  const QString oldClient = readInfoFile(packageUrl())->createClientId;

  ASSERT_EQ(createLibraryPackage(packageUrl(), QStringLiteral("CHF"), {}), std::nullopt);
  const QString newClient = readInfoFile(packageUrl())->createClientId;
  EXPECT_NE(newClient, oldClient);
  // Two files again, so nothing of the old package is mixed into the new one.
  EXPECT_EQ(filesBelow(packagePath()).size(), 2);
  const QString trash =
      QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash/files");
  // The pattern ends in a star because the trash may rename an item whose name is already taken.
  // The package is a folder, so only folders are listed.
  EXPECT_FALSE(QDir(trash).entryList({QStringLiteral("Books*")}, QDir::Dirs).isEmpty());
}

TEST_F(CreateLibraryTest, AnExistingLibraryThatCannotBeTrashedIsLeftAsItWas) {
  ASSERT_EQ(createLibraryPackage(packageUrl(), QStringLiteral("EUR"), {}), std::nullopt);
  // Both the content of the info file and the list of files are kept, to show afterwards that the
  // package is back in place and whole.
  const QByteArray infoBefore = readAll(packagePath() + QStringLiteral("/info.json"));
  const QStringList filesBefore = filesBelow(packagePath());

  // A data folder below a plain file leaves the trash nowhere to go; Qt then reports success
  // and moves the item into the working folder, which must be undone.
  const QByteArray savedDataHome = qgetenv("XDG_DATA_HOME");
  const QString blocked = dir_.filePath(QStringLiteral("no-data-home"));
  // Opening for writing creates an empty file, and the temporary object closes it at the end of
  // the statement.
  QFile(blocked).open(QIODevice::WriteOnly);
  qputenv("XDG_DATA_HOME", (blocked + QStringLiteral("/data")).toUtf8());
  const std::optional<QString> error = createLibraryPackage(packageUrl(), QStringLiteral("CHF"), {});
  // Restored right after the call and before the first check, because a failed ASSERT leaves the
  // test at once and would carry the blocked folder into later tests.
  qputenv("XDG_DATA_HOME", savedDataHome);

  ASSERT_TRUE(error);
  EXPECT_TRUE(error->contains(QStringLiteral("Books.quilldesk"))) << error->toStdString();
  EXPECT_EQ(readAll(packagePath() + QStringLiteral("/info.json")), infoBefore);
  EXPECT_EQ(filesBelow(packagePath()), filesBefore);
  // These paths are relative, so they look in the working folder, first for the package and then
  // for the note the trash keeps about it.
  EXPECT_FALSE(QFileInfo::exists(QStringLiteral("files/Books.quilldesk")));
  EXPECT_FALSE(QFileInfo::exists(QStringLiteral("info/Books.quilldesk.trashinfo")));
}

TEST_F(CreateLibraryTest, AFolderThatCannotBeMadeIsReported) {
  // The parent of the package is a plain file, so the folder cannot be made whatever rights the
  // user running the test has.
  const QString file = dir_.filePath(QStringLiteral("plain"));
  QFile(file).open(QIODevice::WriteOnly);
  const std::optional<QString> error = createLibraryPackage(
      QUrl::fromLocalFile(file + QStringLiteral("/Books.quilldesk")), QStringLiteral("EUR"), {});
  ASSERT_TRUE(error);
  EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("/Books.quilldesk")));
}

}  // namespace
}  // namespace qd
