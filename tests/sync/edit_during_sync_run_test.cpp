// Regression: an edit made on the main context while a sync run had applied another device's
// change to its private context, but not yet saved it into the main context, was overwritten
// by that save, value and whole history alike. This device then held the other device's value
// while the other device took this one's: the two never met again.

#include "foundation/uid.h"
#include "model/document_schema.h"
#include "model/document_tags.h"
#include "model/tax_details.h"
#include "platform/kit/serial_queue.h"
#include "sync/json_diff.h"
#include "sync/sync_history.h"
#include "sync/transaction.h"
#include "sync_test_device.h"
#include "sync_test_support.h"

#include <QTimeZone>

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

namespace qd {
namespace {

// Client ids in a known order, for the tie-break of equal versions.
const QString kSortsFirst = QStringLiteral("0aaaaaaaaaaaaaaaaaaaaaaaaa");
const QString kSortsSecond = QStringLiteral("0bbbbbbbbbbbbbbbbbbbbbbbbb");
const QString kTitle = QStringLiteral("title");

enum class EditState { Saved, Unsaved };

struct EditCase {
  const char* name;
  bool bSortsFirst;
  bool bEditsTwice;        // B's edit is two changes, so it has the higher version
  bool aEditedTwice;       // A's change has the higher version
  EditState bEdit;         // B's edit when the run saves into B's main context
  const char* converged;   // the title both devices end with
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

// Texts as std::string, which the failure messages print readably.
std::string titleOn(testing::Device& device, const QString& uid) {
  return device.document(uid)->title().toStdString();
}

class EditDuringSyncRunTest : public testing::TwoDevicesTest {
 protected:
  explicit EditDuringSyncRunTest(bool bSortsFirst) {
    clientIdA_ = bSortsFirst ? kSortsSecond : kSortsFirst;
    clientIdB_ = bSortsFirst ? kSortsFirst : kSortsSecond;
  }

  // A document of A that B holds already.
  QString sharedDocument(const std::function<void(DocumentSchema&)>& setUp = {}) {
    auto document = a_->newDocument();
    document->setValue(kTitle, Value(QStringLiteral("first")));
    if (setUp) setUp(*document);
    a_->report();
    EXPECT_FALSE(a_->moc->save());
    EXPECT_TRUE(b_->sync());
    return document->uid();
  }

  // Runs B's sync with `edit` made on B's main thread after the run applied A's files and
  // before it saves them into B's main context: before its save number `atSave` (from 1), the
  // earlier ones stored by then.
  void syncBWithEditDuringRun(const std::function<void()>& edit, EditState state, int atSave = 1,
                              WindowSizes windows = {}) {
    int saves = 0;
    ASSERT_TRUE(b_->sync(
        [&] {
          if (++saves != atSave) return;
          runOnMainAndWait([&] {
            EXPECT_FALSE(b_->moc->hasChanges());
            edit();
            b_->report();
            if (state == EditState::Saved) {
              EXPECT_FALSE(b_->moc->save());
            }
          });
        },
        windows));
    EXPECT_GE(saves, atSave);
    EXPECT_FALSE(b_->moc->hasChanges());
  }

  void changeOnA(const QString& uid, const std::function<void(DocumentSchema&)>& change) {
    change(*a_->document(uid));
    a_->report();
    ASSERT_FALSE(a_->moc->save());
  }

  void setTitleOnA(const QString& uid, const QString& title) {
    changeOnA(uid, [&](DocumentSchema& document) { document.setValue(kTitle, Value(title)); });
  }

  std::optional<HistoryEntry> historyOnB(const QString& uid, const QString& key) {
    return SyncHistory::of(*b_->document(uid)).entry(key);
  }
};

// Whether the run saves all it applied at once, or each of A's files on its own with B's edit
// made after the first, another document's, is stored.
enum class RunWindows { One, FileByFile };

class TitleEditDuringRunTest : public EditDuringSyncRunTest,
                               public ::testing::WithParamInterface<std::tuple<EditCase, RunWindows>> {
 protected:
  TitleEditDuringRunTest() : EditDuringSyncRunTest(std::get<0>(GetParam()).bSortsFirst) {}
};

TEST_P(TitleEditDuringRunTest, NewerValueByThePerKeyRuleSurvivesOnBothDevices) {
  const auto& [c, windows] = GetParam();
  const QDateTime start = QDateTime::fromSecsSinceEpoch(1'750'000'000, QTimeZone::utc());
  std::optional<testing::FixedClock> clock(start);
  const QString uid = sharedDocument();
  clock.emplace(start.addSecs(100));
  const QString other = documentOfA(QStringLiteral("other"));
  if (c.aEditedTwice) setTitleOnA(uid, QStringLiteral("from a, draft"));
  setTitleOnA(uid, QStringLiteral("from a"));

  const QDateTime editTime = start.addSecs(200);
  clock.emplace(editTime);
  const bool fileByFile = windows == RunWindows::FileByFile;
  syncBWithEditDuringRun(
      [&] {
        if (fileByFile) EXPECT_EQ(titleOn(*b_, other), "other");
        if (c.bEditsTwice) {
          b_->document(uid)->setValue(kTitle, Value(QStringLiteral("from b, draft")));
          b_->report();
        }
        b_->document(uid)->setValue(kTitle, Value(QStringLiteral("from b")));
      },
      c.bEdit, fileByFile ? 2 : 1, fileByFile ? WindowSizes{1, 1} : WindowSizes{});
  EXPECT_EQ(titleOn(*b_, uid), c.converged);
  // A further edit must carry a version above every key's; and B's edit, later than A's
  // file, keeps its update date whichever title won.
  const auto onB = b_->document(uid);
  EXPECT_GE(syncTime(*onB), SyncHistory::of(*onB).entry(kTitle).value_or(HistoryEntry()).version);
  EXPECT_EQ(onB->date(QStringLiteral("dateUpdated")), editTime);

  // B's edit reached B's log either way; each device now reads the other's files.
  ASSERT_TRUE(a_->sync());
  ASSERT_TRUE(b_->sync());
  EXPECT_EQ(titleOn(*a_, uid), c.converged);
  EXPECT_EQ(titleOn(*b_, uid), c.converged);
}

const EditCase kTitleCases[] = {
    {"LocalNewerSaved", false, true, false, EditState::Saved, "from b"},
    {"LocalNewerUnsaved", false, true, false, EditState::Unsaved, "from b"},
    {"TieLocalSortsFirstSaved", true, false, false, EditState::Saved, "from b"},
    {"TieLocalSortsFirstUnsaved", true, false, false, EditState::Unsaved, "from b"},
    {"TieRemoteSortsFirstSaved", false, false, false, EditState::Saved, "from a"},
    {"TieRemoteSortsFirstUnsaved", false, false, false, EditState::Unsaved, "from a"},
    {"RemoteNewerSaved", true, false, true, EditState::Saved, "from a"},
    {"RemoteNewerUnsaved", true, false, true, EditState::Unsaved, "from a"},
};

INSTANTIATE_TEST_SUITE_P(EditCases, TitleEditDuringRunTest,
                         ::testing::Combine(::testing::ValuesIn(kTitleCases),
                                            ::testing::Values(RunWindows::One, RunWindows::FileByFile)),
                         [](const ::testing::TestParamInfo<std::tuple<EditCase, RunWindows>>& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) == RunWindows::One ? "" : "FileByFile");
                         });

class OtherKeyEditDuringRunTest : public EditDuringSyncRunTest {
 protected:
  OtherKeyEditDuringRunTest() : EditDuringSyncRunTest(false) {}
};

TEST_F(OtherKeyEditDuringRunTest, HistoryIsMergedKeyByKey) {
  const QString uid = sharedDocument();
  changeOnA(uid,
            [](DocumentSchema& document) { document.setQyGross(Decimal::fromString(QStringLiteral("12.50"))); });

  syncBWithEditDuringRun([&] { b_->document(uid)->setValue(kTitle, Value(QStringLiteral("from b"))); },
                         EditState::Saved);
  EXPECT_EQ(titleOn(*b_, uid), "from b");
  EXPECT_EQ(b_->document(uid)->qyGross(), Decimal::fromString(QStringLiteral("12.50")));
  // Each key keeps the writer of its value: a later change of equal version is settled by it.
  ASSERT_TRUE(historyOnB(uid, kTitle));
  EXPECT_EQ(historyOnB(uid, kTitle)->writer.toStdString(), clientIdB_.toStdString());
  ASSERT_TRUE(historyOnB(uid, QStringLiteral("gross")));
  EXPECT_EQ(historyOnB(uid, QStringLiteral("gross"))->writer.toStdString(), clientIdA_.toStdString());
  EXPECT_GE(syncTime(*b_->document(uid)), historyOnB(uid, kTitle)->version);

  ASSERT_TRUE(a_->sync());
  EXPECT_EQ(titleOn(*a_, uid), "from b");
}

// Writers of older versions carry the update date as a key of its own, decided by the rule.
TEST_F(OtherKeyEditDuringRunTest, AnUpdateDateTheRunTookByTheRuleStands) {
  const QDateTime start = QDateTime::fromSecsSinceEpoch(1'750'000'000, QTimeZone::utc());
  std::optional<testing::FixedClock> clock(start);
  const QString uid = sharedDocument();
  const QString olderWriter = QStringLiteral("0ccccccccccccccccccccccccc");
  const QUrl folder = QUrl::fromLocalFile(
      dir_.filePath(QStringLiteral("Books.ledra/transactions/") + olderWriter + QLatin1Char('/')));
  const QDateTime written = start.addSecs(100);
  const Value change(ValueObject{{QStringLiteral("_id"), Value(uid)},
                                 {QStringLiteral("_type"), Value(QStringLiteral("doc"))},
                                 {QStringLiteral("_v"), Value(int64_t{5})},
                                 {QStringLiteral("updated"), Value(static_cast<int64_t>(written.toSecsSinceEpoch()))}});
  testing::writeBytes(numberedFolderURL(folder, 0, false, QStringLiteral(".dat")).toLocalFile(),
                      encodeTransaction({change}, written.toSecsSinceEpoch()));

  clock.emplace(start.addSecs(200));
  syncBWithEditDuringRun([&] { b_->document(uid)->setValue(kTitle, Value(QStringLiteral("from b"))); },
                         EditState::Saved);
  EXPECT_EQ(titleOn(*b_, uid), "from b");
  EXPECT_EQ(b_->document(uid)->date(QStringLiteral("dateUpdated")), written);
}

using DocumentChange = std::function<void(DocumentSchema&)>;

// Both devices change members of one JSON attribute, each a member of its own.
struct MemberCase {
  const char* name;
  DocumentChange shared;  // on A before B reads the document
  DocumentChange onA;
  DocumentChange onB;     // during B's run, unsaved
  QString attribute;
  std::vector<std::string> members;  // the members both devices end with
};

void PrintTo(const MemberCase& c, std::ostream* os) { *os << c.name; }

DocumentChange tag(const char* uid, bool active) {
  return [=](DocumentSchema& document) { qySetTag(document, QString::fromLatin1(uid), active); };
}

DocumentChange taxLine(double rate, const char* amount) {
  return [=](DocumentSchema& document) {
    qySetTaxDetailWithPercent(document, rate, Decimal::fromString(QString::fromLatin1(amount)));
  };
}

std::vector<std::string> membersOn(testing::Device& device, const QString& uid, const QString& attribute) {
  std::vector<std::string> members;
  const std::optional<ValueObject> stored =
      parsedObject(jsonBytes(device.document(uid)->primitiveValue(attribute)));
  for (const auto& [member, value] : stored.value_or(ValueObject())) members.push_back(member.toStdString());
  return members;
}

class MemberEditDuringRunTest : public EditDuringSyncRunTest,
                                public ::testing::WithParamInterface<MemberCase> {
 protected:
  MemberEditDuringRunTest() : EditDuringSyncRunTest(false) {}
};

TEST_P(MemberEditDuringRunTest, EachDevicesMembersAreKept) {
  const MemberCase& c = GetParam();
  const QString uid = sharedDocument(c.shared);
  changeOnA(uid, c.onA);

  syncBWithEditDuringRun([&] { c.onB(*b_->document(uid)); }, EditState::Unsaved);
  EXPECT_EQ(membersOn(*b_, uid, c.attribute), c.members);

  ASSERT_TRUE(a_->sync());
  EXPECT_EQ(membersOn(*a_, uid, c.attribute), c.members);
}

const MemberCase kMemberCases[] = {
    {"TagsAddedOnBoth", {}, tag("t1", true), tag("t2", true), QStringLiteral("tagsJson"), {"t1", "t2"}},
    {"TagRemovedOnOneAddedOnOther", tag("t0", true), tag("t0", false), tag("t2", true),
     QStringLiteral("tagsJson"), {"t2"}},
    // A rate key holds a full stop, as the history keys of its members do after the attribute.
    {"TaxLinesAtTwoRates", {}, taxLine(19, "1.90"), taxLine(5.5, "0.55"), QStringLiteral("taxDetailsJson"),
     {"19", "5.5"}},
};

INSTANTIATE_TEST_SUITE_P(MemberCases, MemberEditDuringRunTest, ::testing::ValuesIn(kMemberCases),
                         [](const ::testing::TestParamInfo<MemberCase>& info) { return info.param.name; });

}  // namespace
}  // namespace qd
