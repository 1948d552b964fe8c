/*
 * Checks how resolveConflictsAt folds the conflict copies that folder-sync clients leave beside
 * package files back into the package. The plain tests build a package in a temporary folder, run
 * the resolver on it and compare bytes: the file under the canonical name, and the whole content
 * of the quarantine folder. The fixture tests go through a device's sync() instead, so they also
 * show that a copy is dealt with early enough for the same run to apply its records. Copies follow
 * the naming patterns of several clients, and the bytes are chosen so that each rule for picking
 * the winner decides at least one case.
 */
#include "sync/conflict_versions.h"

#include "foundation/uid.h"
#include "model/schema_classes.h"
#include "platform/kit/atomic_file.h"
#include "platform/kit/files.h"
#include "sync/asset_url.h"
#include "sync/local_storage.h"
#include "sync/transaction.h"
#include "sync_test_device.h"
#include "sync_test_support.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

#include <map>

#include <gtest/gtest.h>

namespace qd {
namespace {

using testing::LogCapture;

// Both decode but differ in the record's _id, so neither passes for an identical copy of the
// other.
const QByteArray kSound = encodeTransaction({Value{{"_id", "t1"}, {"_type", "tag"}, {"_v", 1}}}, 1700000000);
const QByteArray kOtherSound =
    encodeTransaction({Value{{"_id", "t2"}, {"_type", "tag"}, {"_v", 1}}}, 1700000000);
const QByteArray kDamaged = kSound.chopped(2);  // delivered in part
// Cut shorter than kDamaged so that the two damaged files differ; equal bytes would count as an
// identical copy, which is removed without reaching the quarantine.
const QByteArray kOtherDamaged = kSound.chopped(5);

// Every file below folder with its bytes, by path relative to it.
std::map<QString, QByteArray> filesBelow(const QString& folder) {
  // The sorted map makes comparisons independent of the order in which the folder is listed. A
  // folder that does not exist yields an empty map, so an expected {} also holds where no
  // quarantine was ever created.
  std::map<QString, QByteArray> files;
  QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    // The marker keeps an unreadable file apart from an empty one, which one of the merge cases
    // expects.
    files[QDir(folder).relativeFilePath(path)] = readWholeFile(path).value_or("<unreadable>");
  }
  return files;
}

// The ASSERT macros need a function returning void, and a failure ends put alone: the calling test
// is marked as failed but goes on.
void put(const QString& path, const QByteArray& bytes) {
  ASSERT_TRUE(makeDirs(QFileInfo(path).absolutePath()));
  ASSERT_TRUE(writeFileAtomically(path, bytes));
}

// In the optional members nullopt means that the file does not exist, while "" is a file of no
// bytes. An empty copy of a missing file therefore expects nullopt afterwards: the empty bytes
// must not become the file.
struct MergeCase {
  const char* what;
  const char* canonical;  // relative to the package
  const char* copy;       // the copy's name beside it
  std::optional<QByteArray> canonicalBefore;
  QByteArray copyBytes;
  std::optional<QByteArray> canonicalAfter;
  // Losers keep their path below the package, under the name they had there: a canonical file that
  // loses is listed as 0.dat, a losing copy under its longer name.
  std::map<QString, QByteArray> quarantined;  // relative to the quarantine folder
};

const char kTransaction[] = "transactions/B/1/0.dat";
const char kAsset[] = "assets/B/1/0.dat";

// For assets the canonical file wins over a differing copy; for transactions decoding comes first.
// With kDamaged as 0.dat and kSound as the copy, 0.dat ends as kSound and kDamaged lies in
// quarantine as transactions/B/1/0.dat. Where both decode, the quarantine stays empty because the
// copy's records live on under another client; this table checks only that the copy is gone, and
// the two-device test below follows the records.
const MergeCase kMergeCases[] = {
    {"a copy of a missing file becomes it",
     kTransaction,
     "0 (conflicted copy 2024-01-05 101500).dat",
     std::nullopt,
     kSound,
     kSound,
     {}},
    {"an identical copy is removed",
     kAsset,
     "0 (Jane's conflicted copy 2024-01-05).dat",
     "%PDF-1.7 a",
     "%PDF-1.7 a",
     "%PDF-1.7 a",
     {}},
    {"a differing asset copy is set aside",
     kAsset,
     "0.sync-conflict-20240105-101500-ABCDEF7.dat",
     "%PDF-1.7 a",
     "%PDF-1.7 b",
     "%PDF-1.7 a",
     {{"assets/B/1/0.sync-conflict-20240105-101500-ABCDEF7.dat", "%PDF-1.7 b"}}},
    {"a damaged transaction file gives way to a copy that decodes",
     kTransaction,
     "0 (SFConflict jane@example.com 2024-01-05-10-15-00).dat",
     kDamaged,
     kSound,
     kSound,
     {{"transactions/B/1/0.dat", kDamaged}}},
    {"of two sound transaction files the canonical one stays (the copy gets a client of its own)",
     kTransaction,
     "0 (conflicted copy 2024-01-05 101500).dat",
     kSound,
     kOtherSound,
     kSound,
     {}},
    {"a damaged copy of a damaged transaction file is set aside",
     kTransaction,
     "0 (conflicted copy 2024-01-05 101500).dat",
     kDamaged,
     kOtherDamaged,
     kDamaged,
     {{"transactions/B/1/0 (conflicted copy 2024-01-05 101500).dat", kOtherDamaged}}},
    {"an empty copy of a missing file is set aside",
     kTransaction,
     "0 (conflicted copy 2024-01-05 101500).dat",
     std::nullopt,
     "",
     std::nullopt,
     {{"transactions/B/1/0 (conflicted copy 2024-01-05 101500).dat", ""}}},
    {"only transaction files are judged by decoding",
     kAsset,
     "0 (conflicted copy 2024-01-05 101500).dat",
     "not a transaction",
     kSound,
     "not a transaction",
     {{"assets/B/1/0 (conflicted copy 2024-01-05 101500).dat", kSound}}},
};

TEST(ConflictVersions, EachCopyIsMergedByUnionAndLosersGoToQuarantine) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  int n = 0;
  for (const MergeCase& c : kMergeCases) {
    SCOPED_TRACE(c.what);
    // The counter is raised here and reused for the quarantine, so the first case gets 1.quilldesk
    // and 1.conflicts, and no case sees files of an earlier one.
    const QString package = dir.filePath(QStringLiteral("%1.quilldesk").arg(++n));
    const QString quarantine = dir.filePath(QStringLiteral("%1.conflicts").arg(n));
    const QString canonical = package + QLatin1Char('/') + QString::fromUtf8(c.canonical);
    const QString copy = QFileInfo(canonical).dir().filePath(QString::fromUtf8(c.copy));
    if (c.canonicalBefore) put(canonical, *c.canonicalBefore);
    put(copy, c.copyBytes);

    // The package URL ends in a slash here and has none in most of the other tests; both forms
    // have to work.
    EXPECT_TRUE(
        resolveConflictsAt(QUrl::fromLocalFile(package + QLatin1Char('/')), QUrl::fromLocalFile(quarantine)));

    EXPECT_FALSE(QFileInfo::exists(copy));
    // Compares optionals, so a canonical file that must stay missing is checked by the same line
    // as one with content.
    EXPECT_EQ(readWholeFile(canonical), c.canonicalAfter);
    EXPECT_EQ(filesBelow(quarantine), c.quarantined);
  }
}

TEST(ConflictVersions, PackageWithoutCopiesIsLeftAloneSilently) {
  QTemporaryDir dir;
  const QString package = dir.filePath(QStringLiteral("Books.quilldesk"));
  put(package + QStringLiteral("/transactions/B/1/0.dat"), kSound);
  // Reads like a copy, but carries no conflict marker as the names in the merge cases do, so it
  // must stay where it is.
  put(package + QStringLiteral("/Invoice (copy).pdf"), "%PDF");
  const auto before = filesBelow(package);
  LogCapture log;
  EXPECT_FALSE(resolveConflictsAt(QUrl::fromLocalFile(package), QUrl::fromLocalFile(dir.filePath("q"))));
  EXPECT_TRUE(log.lines().empty());
  EXPECT_EQ(filesBelow(package), before);
  // The quarantine folder is not even created when there is nothing to put into it.
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("q")));
}

// The second loser of one name gets a number; a third with the first one's bytes is kept once.
TEST(ConflictVersions, AnEarlierLoserInQuarantineIsNeverReplaced) {
  QTemporaryDir dir;
  const QString package = dir.filePath(QStringLiteral("Books.quilldesk"));
  const QString quarantine = dir.filePath(QStringLiteral("conflicts"));
  const QString copy = package + QStringLiteral("/assets/B/1/0.sync-conflict-20240105-101500-ABCDEF7.dat");
  // Differs from each of the losers below, so in every round the copy loses and the canonical
  // asset stays.
  put(package + QStringLiteral("/assets/B/1/0.dat"), "kept");
  for (const QByteArray& loser : {QByteArray("first"), QByteArray("second"), QByteArray("first")}) {
    // Written anew in each round, since the run before has taken the copy out of the package.
    put(copy, loser);
    EXPECT_TRUE(resolveConflictsAt(QUrl::fromLocalFile(package), QUrl::fromLocalFile(quarantine)));
  }
  // The number follows the whole file name, extension included: 0.….dat.1, not 0.….1.dat.
  const std::map<QString, QByteArray> expected = {
      {"assets/B/1/0.sync-conflict-20240105-101500-ABCDEF7.dat", "first"},
      {"assets/B/1/0.sync-conflict-20240105-101500-ABCDEF7.dat.1", "second"}};
  EXPECT_EQ(filesBelow(quarantine), expected);
}

// The loser reaches the quarantine, but deleting it from the package fails, so the second run
// meets the same copy again. It must recognise its bytes in quarantine and not store them as a
// numbered second file.
TEST(ConflictVersions, CopyThatCannotLeaveThePackageIsQuarantinedOnce) {
  QTemporaryDir dir;
  const QString package = dir.filePath(QStringLiteral("Books.quilldesk"));
  const QString quarantine = dir.filePath(QStringLiteral("conflicts"));
  const QString folder = package + QStringLiteral("/assets/B/1");
  const QString copy = folder + QStringLiteral("/0 (SFConflict jane@example.com 2024-01-05-10-15-00).dat");
  put(folder + QStringLiteral("/0.dat"), "kept");
  put(copy, "loser");
  // Only now, after both files are in place: put could not create them in a read-only folder.
  testing::ReadOnlyFolder readOnly(folder);
  if (!readOnly.effective()) GTEST_SKIP() << "the file system lets this user remove files anyway";
  LogCapture log;
  for (int run = 0; run < 2; ++run)
    EXPECT_TRUE(resolveConflictsAt(QUrl::fromLocalFile(package), QUrl::fromLocalFile(quarantine)));

  EXPECT_TRUE(QFileInfo::exists(copy));
  EXPECT_EQ(filesBelow(quarantine),
            (std::map<QString, QByteArray>{
                {"assets/B/1/0 (SFConflict jane@example.com 2024-01-05-10-15-00).dat", "loser"}}));
  // One line per run: the failed removal is reported each time, while the result above stays true.
  EXPECT_EQ(log.linesStartingWith(2, QStringLiteral("  🪢 Error removing ")).size(), 2u);
}

// Two devices over one package: what a folder-sync client left as conflict copies of A's
// files reaches B's store in B's next run.
class ConflictSyncRunTest : public testing::TwoDevicesTest {
 protected:
  QString besideFileOfA(int64_t index, const QString& name) const {
    return QFileInfo(fileOfA(index)).dir().filePath(name);
  }
};

TEST_F(ConflictSyncRunTest, CopyWithoutItsFileBecomesItAndItsRecordsReachTheStore) {
  const QString uid = documentOfA(QStringLiteral("Rent March"));
  const QString copy = besideFileOfA(0, QStringLiteral("0 (conflicted copy 2024-01-05 101500).dat"));
  // Leaves the package with the copy alone, as if the client had delivered A's file only under its
  // conflict name.
  ASSERT_TRUE(QFile::rename(fileOfA(0), copy));

  const auto outcome = b_->sync();
  ASSERT_TRUE(outcome);
  // The copy's content counts as one applied file in the very run that gave it back its proper
  // name.
  EXPECT_EQ(outcome->filesApplied, 1);
  auto applied = b_->document(uid);
  ASSERT_TRUE(applied);
  EXPECT_EQ(applied->value(QStringLiteral("title")), Value(QStringLiteral("Rent March")));
  EXPECT_TRUE(QFileInfo::exists(fileOfA(0)));
  EXPECT_FALSE(QFileInfo::exists(copy));
}

// A device restored from a backup wrote its own index 0 again, with other changes; the folder
// client kept both. Every device gets both files' records, the copy's as a client of its own
// that each device names alike.
TEST_F(ConflictSyncRunTest, ADifferingSoundCopyReachesEveryDeviceAsAClientOfItsOwn) {
  const QString first = documentOfA(QStringLiteral("Rent March"));
  const QByteArray kept = readWholeFile(fileOfA(0)).value_or("");
  const QString restoredUid = qyUUID();
  const QByteArray restored = encodeTransaction(
      {Value{{"_id", restoredUid}, {"_type", "doc"}, {"_v", 1}, {"title", "Written after the restore"}}}, 1700000000);
  put(besideFileOfA(0, QStringLiteral("0 (Jane's conflicted copy 2024-01-05).dat")), restored);

  // B runs first and so is the one that meets the copy; A then has to pick up the restored record
  // from what B's run left in the package.
  ASSERT_TRUE(b_->sync());
  ASSERT_TRUE(a_->sync());
  for (testing::Device* device : {a_.get(), b_.get()}) {
    ASSERT_TRUE(device->document(first));
    ASSERT_TRUE(device->document(restoredUid));
    EXPECT_EQ(device->document(restoredUid)->title(), QStringLiteral("Written after the restore"));
  }
  EXPECT_EQ(readWholeFile(fileOfA(0)), kept);
  // Nothing was lost, so nothing is set aside: both files decode and both keep their records.
  EXPECT_TRUE(filesBelow(conflictQuarantineUrl(QStringLiteral("WORKSPACE"), packageUrl_).toLocalFile()).empty());
}

// Of two versions of an asset file, the one whose bytes the asset URL names stays in the
// package, whichever of them the folder client left as the copy.
TEST(ConflictVersions, TheAssetCopyTheAssetUrlNamesBecomesTheFile) {
  QTemporaryDir dir;
  const QString package = dir.filePath(QStringLiteral("Books.quilldesk"));
  const QByteArray named = "%PDF-1.7 the stored scan";
  const QByteArray other = "%PDF-1.7 another scan";
  // Built from the bytes of named, so the URL fits that version only. Its number 1000 belongs to
  // the path assets/B/2/1/0.dat used below.
  const QString url = assetUrl(QStringLiteral("B"), 1000, assetFileInfo(named, QStringLiteral("application/pdf"), QStringLiteral("Scan.pdf")));
  // This record is what ties the URL to the package. Without a record naming the asset, the
  // canonical file would stay and the copy would be set aside, as in the merge cases.
  put(package + QStringLiteral("/transactions/B/1/0.dat"),
      encodeTransaction({Value{{"_id", "d1"}, {"_type", "doc"}, {"_v", 1}, {"asset", url}}}, 1700000000));
  const QString canonical = package + QStringLiteral("/assets/B/2/1/0.dat");
  put(canonical, other);
  put(package + QStringLiteral("/assets/B/2/1/0 (conflicted copy 2024-01-05 101500).dat"), named);
  const QString quarantine = dir.filePath(QStringLiteral("conflicts"));

  EXPECT_TRUE(resolveConflictsAt(QUrl::fromLocalFile(package + QLatin1Char('/')), QUrl::fromLocalFile(quarantine)));
  EXPECT_EQ(readWholeFile(canonical), named);
  // The loser held the canonical name, so it is quarantined as 0.dat and not under the copy's
  // name.
  EXPECT_EQ(filesBelow(quarantine), (std::map<QString, QByteArray>{{"assets/B/2/1/0.dat", other}}));
}

TEST_F(ConflictSyncRunTest, DamagedCopyEndsInThisDevicesQuarantineOutsideThePackageAndItsStore) {
  documentOfA(QStringLiteral("Rent March"));
  const QByteArray kept = readWholeFile(fileOfA(0)).value_or("");
  const QString copy = besideFileOfA(0, QStringLiteral("0.sync-conflict-20240105-101500-ABCDEF7.dat"));
  put(copy, kDamaged);

  ASSERT_TRUE(b_->sync());
  EXPECT_EQ(readWholeFile(fileOfA(0)), kept);
  EXPECT_FALSE(QFileInfo::exists(copy));
  const QString quarantine = conflictQuarantineUrl(QStringLiteral("WORKSPACE"), packageUrl_).toLocalFile();
  // Inside the package, the folder client would carry the losers to the other devices.
  EXPECT_FALSE(quarantine.startsWith(packageUrl_.toLocalFile()));
  // Rebuilding the local store removes its folder; the losers stay.
  ASSERT_TRUE(
      QDir(localStorageUrl(QStringLiteral("WORKSPACE"), packageUrl_).toLocalFile()).removeRecursively());
  // Still computable although the copy is gone, as relativeFilePath works on the path text alone.
  const QString relative = QDir(packageUrl_.toLocalFile()).relativeFilePath(copy);
  EXPECT_EQ(filesBelow(quarantine), (std::map<QString, QByteArray>{{relative, kDamaged}}));
}

}  // namespace
}  // namespace qd
