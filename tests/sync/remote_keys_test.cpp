/*
 * Feeds hand-made changes to applyRemoteKeys and checks what happens to the record. For each key
 * the version in the history is compared with that of the change, and the writers settle a tie.
 * The winner's value is converted and stored, the history notes version and writer, and the
 * affected set names what changed. Asset changes also go to a recording cache. History, set, cache
 * and log live as long as the test, so a sequence of changes builds on itself.
 */
#include "sync/remote_keys.h"

#include "foundation/json.h"
#include "model/document_schema.h"
#include "model/document_tags.h"
#include "model/schema_classes.h"
#include "model/settings_schema.h"
#include "model/tax_details.h"
#include "platform/kit/dates.h"
#include "sync/change_record.h"
#include "sync_record_fixture.h"
#include "sync_test_support.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace qd::testing {
namespace {

class RemoteKeysTest : public SyncRecordTest {
 protected:
  // Applies the keys as a change of `version` written by `writer`, on a device whose own
  // client id is `localId`.
  void apply(BaseSchema& record, const ValueObject& keys, int64_t version = 100,
             const QString& writer = QStringLiteral("c"), const QString& localId = QStringLiteral("l")) {
    // The history comes from the fixture and not from the record, so tests can prepare entries
    // beforehand and inspect them afterwards.
    RemoteChange change{record, record.entityName(), record.uid(), version, writer, history, affected};
    // Matters for history entries without a writer, which count as written by this device.
    change.localClientId = localId;
    change.freshBuild = freshBuild;
    change.duplicateCache = &cache;
    applyRemoteKeys(change, keys);
  }
  // Counts from the start of the test. A test that applies several changes needs the count from
  // before to tell what the latest one logged.
  size_t logged(int level, const QString& prefix) const {
    return log.linesStartingWith(level, prefix).size();
  }

  SyncHistory history;
  // Holds attribute names, not the keys of the change. Members of JSON attributes appear as
  // attribute, dot and member, such as "tagsJson.t1".
  QSet<QString> affected;
  RecordingAssetKeys cache;
  bool freshBuild = false;
  LogCapture log;
};

// Equal versions: the value of the writer whose client id sorts first stays, whichever
// device applies it. The local device's own id ("z", "a") plays no part.
TEST_F(RemoteKeysTest, EqualVersionsAreSettledByTheWritersOfTheValues) {
  struct Case {
    QString entryWriter;
    QString changeWriter;
    QString localId;
    bool remoteWins;
  };
  // The local value is 1 and the remote one 2. In the first row "b" sorts before "c", so 1 stays.
  // In the last two rows the empty writer is read as the local id: "a" sorts before "c" and keeps
  // 1, while "z" sorts after it and lets 2 in.
  const Case cases[] = {
      {"b", "c", "z", false},  // the entry's writer sorts first although this device sorts last
      {"c", "b", "a", true},   // the change's writer sorts first although this device sorts first
      {"c", "c", "a", true},   // the same value again
      {"", "c", "a", false},   // an older entry without writer counts as this device's
      {"", "c", "z", true},
  };
  for (const Case& c : cases) {
    auto document = insert<DocumentSchema>();
    document->setSilentPrimitiveValue(QStringLiteral("gross"), Value(Decimal(1)));
    // Both are reset for each row, or the entry and the name left by the previous row would affect
    // this one.
    history = SyncHistory();
    affected.clear();
    history.set(QStringLiteral("gross"), 100, c.entryWriter);
    const size_t conflicts =
        logged(kLogWarning, QStringLiteral("#sync #read 💥 Conflict detected for DocumentSchema.gross=2"));
    apply(*document, {{"gross", Value(2)}}, 100, c.changeWriter, c.localId);

    const std::string label = (c.entryWriter + "/" + c.changeWriter + "/" + c.localId).toStdString();
    // A tie is logged as a conflict whichever side wins, and even when both writers are the same.
    EXPECT_EQ(
        logged(kLogWarning, QStringLiteral("#sync #read 💥 Conflict detected for DocumentSchema.gross=2")),
        conflicts + 1)
        << label;
    EXPECT_EQ(document->decimal(QStringLiteral("gross")), Decimal(c.remoteWins ? 2 : 1)) << label;
    EXPECT_EQ(affected.contains(QStringLiteral("gross")), c.remoteWins) << label;
    EXPECT_EQ(history.entry(QStringLiteral("gross"))->version, 100) << label;
    // The entry takes the writer of the value that stayed. Where an entry without writer wins, it
    // remains empty and is not filled with the local id.
    EXPECT_EQ(history.entry(QStringLiteral("gross"))->writer, c.remoteWins ? c.changeWriter : c.entryWriter)
        << label;
  }
}

TEST_F(RemoteKeysTest, NewerLocalEntryKeepsTheValueAndMissingOrStrayEntriesLetTheRemoteWin) {
  auto document = insert<DocumentSchema>();
  document->setSilentPrimitiveValue(QStringLiteral("notes"), Value("local"));
  // The plain number 101 is a valid entry without writer and beats version 100. The text "100" is
  // no valid entry, so "name" is treated as if it had none.
  history = SyncHistory(ValueObject{{"notes", Value(int64_t{101})}, {"name", Value("100")}});
  apply(*document, {{"notes", Value("remote")}, {"title", Value("T")}, {"name", Value("N")}});

  EXPECT_EQ(document->text(QStringLiteral("notes")), QStringLiteral("local"));
  EXPECT_EQ(logged(kLogDebug, QStringLiteral("#sync #read ✅ Local value is newer for DocumentSchema.notes")),
            1u);
  EXPECT_EQ(document->title(), QStringLiteral("T"));
  EXPECT_EQ(logged(kLogDebug, QStringLiteral("#sync #read ✅ Remote value is used for DocumentSchema.title")), 1u);
  EXPECT_EQ(document->text(QStringLiteral("name")), QStringLiteral("N"));
  EXPECT_EQ(history.entry(QStringLiteral("title"))->version, 100);
  EXPECT_EQ(history.entry(QStringLiteral("title"))->writer, QStringLiteral("c"));
  // The key that lost is not in the set, since its value did not change.
  EXPECT_EQ(affected, (QSet<QString>{"title", "name"}));
}

TEST_F(RemoteKeysTest, MappedKeysUseTheAttributeNameInTheHistory) {
  auto document = insert<DocumentSchema>();
  // The change says "hide" and "currency", the record stores "archived" and "currencyCode".
  // History entries must use the stored name, or local and remote changes of one attribute would
  // be kept apart.
  apply(*document, {{"hide", Value(true)}, {"currency", Value("CHF")}});
  EXPECT_TRUE(document->isArchived());
  EXPECT_EQ(document->text(QStringLiteral("currencyCode")), QStringLiteral("CHF"));
  EXPECT_TRUE(history.entry(QStringLiteral("archived")));
  EXPECT_FALSE(history.entry(QStringLiteral("hide")));

  auto contact = insert<ContactSchema>();
  apply(*contact, {{"ibanString", Value("DE02120300000000202051")}});
  EXPECT_EQ(contact->text(QStringLiteral("iban")), QStringLiteral("DE02120300000000202051"));
}

// A local change noted by the collector counts against remote ones, also for keys whose
// wire name differs from the attribute ("hide") and for members of JSON attributes.
TEST_F(RemoteKeysTest, LocalChangesAreComparedUnderTheNamesTheCollectorNoted) {
  auto document = insert<DocumentSchema>();
  ValueObject collected;
  // The new value comes before the old one. This notes version 5 by "l" in the history but does
  // not touch the document, so the values are set by hand below.
  addChangedAttribute(collected, history, QStringLiteral("archived"), Value(true), Value(false), 5, "l");
  addChangedAttribute(collected, history, QStringLiteral("tagsJson"), Value(QByteArray(R"({"t1":true})")),
                      Value(QByteArray("{}")), 5, "l");
  document->setSilentPrimitiveValue(QStringLiteral("archived"), Value(true));
  qySetTag(*document, QStringLiteral("t1"), true);

  // Version 4 is older than the noted 5, so the document stays archived.
  apply(*document, {{"hide", Value(false)}}, 4);
  // Version 5 ties with the local entry of the tag. The local writer "l" sorts before "m", so the
  // tag is kept.
  apply(*document, {{"tags", Value({{"t1", Value::null()}})}}, 5, QStringLiteral("m"));
  EXPECT_TRUE(document->isArchived());
  EXPECT_EQ(qyTagsUIDList(*document), QStringList{"t1"});
  EXPECT_TRUE(affected.isEmpty());

  // Version 6 is newer than 5 and wins.
  apply(*document, {{"hide", Value(false)}}, 6);
  EXPECT_FALSE(document->isArchived());
}

TEST_F(RemoteKeysTest, TagsAreDecidedAndAppliedOneByOne) {
  auto document = insert<DocumentSchema>();
  qySetTag(*document, QStringLiteral("t2"), true);
  qySetTag(*document, QStringLiteral("t3"), true);
  // Makes the local state of t3 newer than the change at version 100, so its removal is refused
  // while t1 is set and t2 is taken away by the same change.
  history.set(QStringLiteral("tagsJson.t3"), 200, QStringLiteral("b"));
  apply(*document, {{"tags", Value({{"t1", Value(true)}, {"t2", Value(false)}, {"t3", Value::null()}})}});

  EXPECT_EQ(qyTagsUIDList(*document), (QStringList{"t1", "t3"}));
  EXPECT_EQ(affected, (QSet<QString>{"tagsJson.t1", "tagsJson.t2"}));
  EXPECT_EQ(history.entry(QStringLiteral("tagsJson.t2"))->version, 100);
  // There is no entry for the attribute as a whole. One would make a change to a single tag count
  // against the other tags.
  EXPECT_FALSE(history.entry(QStringLiteral("tagsJson")));
}

// Converted old libraries write a tag as the number 1, which reads as true; other numbers do not.
TEST_F(RemoteKeysTest, ATagMarkedWithTheNumberOneIsSet) {
  auto document = insert<DocumentSchema>();
  // The text "1" does not count as set either.
  apply(*document, {{"tags", Value({{"t1", Value(1)}, {"t2", Value(2)}, {"t3", Value("1")}})}});
  EXPECT_EQ(qyTagsUIDList(*document), (QStringList{"t1"}));
}

TEST_F(RemoteKeysTest, TaxLinesAreSetAndRemovedByRate) {
  auto document = insert<DocumentSchema>();
  qySetTaxDetailWithPercent(*document, 7, Decimal(3));
  // Null removes the line of that rate and an amount sets it, so 7 disappears and 19 is added.
  apply(*document, {{"taxDetails", Value({{"19", Value(Decimal::parse(u"12.5"))}, {"7", Value::null()}})}});
  const TaxAmountMap lines = qyTaxDetailsObject(*document);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines.at(QStringLiteral("19")), Decimal::parse(u"12.5"));
  // The removed line keeps its history entry. Without it, an older change arriving later could
  // bring the line back.
  EXPECT_TRUE(history.entry(QStringLiteral("taxDetailsJson.7")));
}

TEST_F(RemoteKeysTest, TaxRatesApplyToSettingsOnlyButTheirEntriesAreNotedAnywhere) {
  auto document = insert<DocumentSchema>();
  apply(*document, {{"sTaxRates", Value({{"19", Value({{"rate", Value(19)}})}})}});
  // A document has no tax rates to set, yet the member is noted just as it would be for settings.
  EXPECT_EQ(affected, (QSet<QString>{"sTaxRatesJson.19"}));

  auto settings = insert<SettingsSchema>();
  settings->setQyTaxRates({{QStringLiteral("7"), TaxRate{7}}});
  // The entries so far belong to the document, and the settings record needs a history of its own.
  history = SyncHistory();
  apply(*settings, {{"sTaxRates", Value({{"5.5", Value({{"rate", Value(Decimal::parse(u"5.5"))}})},
                                         {"7", Value::null()}})}});
  EXPECT_EQ(settings->qyTaxRates(), (TaxRateMap{{QStringLiteral("5.5"), TaxRate{5.5}}}));
}

TEST_F(RemoteKeysTest, JsonFieldThatIsNoObjectIsSkippedSilently) {
  auto document = insert<DocumentSchema>();
  qySetTag(*document, QStringLiteral("t1"), true);
  // Null for the whole field does not clear it. Members are removed one at a time, by a null or
  // false of their own.
  apply(*document, {{"tags", Value("t1")}, {"taxDetails", Value::null()}});
  EXPECT_EQ(qyTagsUIDList(*document), QStringList{"t1"});
  // No entry is left behind, so a proper change to these fields is not held up by the skipped one.
  EXPECT_TRUE(history.entries().empty());
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(RemoteKeysTest, AmountsAndDatesAreConverted) {
  struct Case {
    QString key;
    Value value;
    Value expected;   // missing: unchanged
    QString warning;  // prefix of the expected warning, empty for none
  };
  const QDateTime before = dateFromDays(20200101);
  // Unusable input is treated differently by kind. The text "abc" clears an amount without a
  // warning, while a list leaves it alone and warns. A date given as text stays unchanged with a
  // warning, but "updated" does so silently. Fractions of a second survive: 1700000000.25 gives
  // 250 ms.
  const std::vector<Case> cases = {
      {"gross", Value("12.50"), Value(Decimal::parse(u"12.50")), ""},
      {"gross", Value(Decimal::parse(u"7.25")), Value(Decimal::parse(u"7.25")), ""},
      {"gross", Value(true), Value(Decimal(1)), ""},
      {"gross", Value("abc"), Value::null(), ""},
      {"gross", Value(ValueArray{Value(1)}), Value(), "Invalid amount: [1]"},
      {"gross", Value::null(), Value::null(), ""},
      {"date", Value(Decimal::parse(u"19000.5")), Value(), "Invalid date: 19000.5"},
      {"date", Value(int64_t{20240331}), Value(dateFromDays(20240331)), ""},
      {"date", Value(int64_t{19000}), Value::null(), ""},  // a number that names no day
      {"date", Value("20240331"), Value(), "Invalid date: \"20240331\""},
      {"updated", Value(Decimal::parse(u"1700000000.25")),
       Value(QDateTime::fromMSecsSinceEpoch(1700000000250, QTimeZone::utc())), ""},
      {"updated", Value("1700000000"), Value(), ""},
      {"created", Value(int64_t{1700000000}),
       Value(QDateTime::fromSecsSinceEpoch(1700000000, QTimeZone::utc())), ""},
  };
  for (const Case& c : cases) {
    auto document = insert<DocumentSchema>();
    const QString attribute = fieldReadMapper().toInternal(c.key);
    // The starting values, 9 and 1 January 2020, differ from every expected one, so an unchanged
    // value can't be mistaken for one that was set.
    const Value initial = isDateKey(attribute) ? Value(before) : Value(Decimal(9));
    document->setSilentPrimitiveValue(attribute, initial);
    history = SyncHistory();
    // A capture of its own for each row, so the warning counts below need no earlier count taken
    // off.
    LogCapture lines;
    apply(*document, {{c.key, c.value}});

    const std::string label = (c.key + " " + stableJSONString(c.value)).toStdString();
    const Value stored = document->primitiveValue(attribute);
    // A missing expectation means that the starting value must still be there, whereas null means
    // that it must have been cleared.
    if (c.expected.isMissing()) {
      EXPECT_EQ(stored, initial) << label;
    } else if (c.expected.isNull()) {
      EXPECT_TRUE(stored.isNone()) << label;
    } else if (c.expected.isDate()) {
      EXPECT_EQ(stored.toDate(), c.expected.toDate()) << label;
    } else {
      EXPECT_EQ(stored.asDecimal(), c.expected.asDecimal()) << label;
      // Beyond being equal in value, the stored amount must also print the same as the expected
      // one.
      EXPECT_EQ(stored.asDecimal()->toString(), c.expected.asDecimal()->toString()) << label;
    }
    // Rows without an expected text must produce no warning at all, not merely a different one.
    EXPECT_EQ(lines.linesStartingWith(kLogWarning, QString()).size(), c.warning.isEmpty() ? 0u : 1u) << label;
    if (!c.warning.isEmpty()) EXPECT_EQ(lines.linesStartingWith(kLogWarning, c.warning).size(), 1u) << label;
    // The key was decided for the change even where its value could not be set.
    EXPECT_EQ(history.entry(attribute)->version, 100) << label;
  }
}

TEST_F(RemoteKeysTest, AssetMovesAndDeletionsReachTheDuplicateCache) {
  auto document = insert<DocumentSchema>();
  document->setSilentPrimitiveValue(QStringLiteral("asset"), Value("ledra://u1"));
  document->setSilentPrimitiveValue(QStringLiteral("assetOriginal"), Value("ledra://o1"));
  // The cache is told both the new and the old address, so that it can move its entry instead of
  // keeping two.
  apply(*document, {{"asset", Value("ledra://u2")}});
  ASSERT_EQ(cache.updates.size(), 1u);
  EXPECT_EQ(cache.updates[0].assetUrl, QStringLiteral("ledra://u2"));
  EXPECT_EQ(cache.updates[0].oldAssetUrl, QStringLiteral("ledra://u1"));
  EXPECT_EQ(cache.updates[0].objectId, document->objectId());
  EXPECT_EQ(document->text(QStringLiteral("asset")), QStringLiteral("ledra://u2"));

  // The versions rise from 101 to 102, so the second change to the same key wins as the newer one.
  apply(*document, {{"_deleted", Value(false)}}, 101);
  apply(*document, {{"_deleted", Value(true)}}, 102);
  // Each of the two changes reports the asset and its original, which makes four. Restoring passes
  // the document's id with the addresses, while deleting passes none.
  ASSERT_EQ(cache.sets.size(), 4u);
  EXPECT_EQ(cache.sets[0].assetUrl, QStringLiteral("ledra://u2"));
  EXPECT_EQ(cache.sets[1].assetUrl, QStringLiteral("ledra://o1"));
  EXPECT_EQ(cache.sets[1].objectId, document->objectId());
  EXPECT_FALSE(cache.sets[2].objectId);
  EXPECT_FALSE(cache.sets[3].objectId);
  EXPECT_TRUE(document->qyIsDeleted());

  auto tag = insert<TagSchema>();
  apply(*tag, {{"_deleted", Value(true)}});
  EXPECT_EQ(cache.sets.size(), 4u);
}

TEST_F(RemoteKeysTest, UnknownAndIgnoredKeys) {
  auto tag = insert<TagSchema>();
  apply(*tag, {{"color", Value("red")}});
  EXPECT_EQ(logged(kLogWarning, QStringLiteral("#sync #read 💥 invalid key color for TagSchema")), 1u);

  auto document = insert<DocumentSchema>();
  // Taken after the warning for the tag, so that just the lines caused by the document's keys are
  // compared.
  const size_t before = log.lines().size();
  apply(*document, {{"bank", Value("x")},
                    {"banks", Value({{"a", Value(true)}})},
                    {"source", Value("s")},
                    {"assetExtraction", Value(1)},
                    {"_id", Value("other")},
                    {"_v", Value(5)}});
  EXPECT_EQ(log.lines().size(), before);
  // The history is shared with the tag above, so this also shows that its unknown key left no
  // entry.
  EXPECT_TRUE(history.entries().empty());
  EXPECT_TRUE(affected.isEmpty());
}

TEST_F(RemoteKeysTest, FreshBuildDecidesAlikeWithoutDecisionLogs) {
  freshBuild = true;
  auto document = insert<DocumentSchema>();
  // Sets up a tie in which "b" sorts before the writer "c", so the remote text is refused even
  // though the document has no text of its own.
  history.set(QStringLiteral("notes"), 100, QStringLiteral("b"));
  apply(*document, {{"notes", Value("n")}, {"title", Value("t")}, {"color", Value(1)}});
  EXPECT_FALSE(document->text(QStringLiteral("notes")));
  EXPECT_EQ(document->title(), QStringLiteral("t"));
  // The tie was decided as usual and just not logged. The warning about an unknown key is not a
  // decision and still appears.
  EXPECT_EQ(logged(kLogWarning, QStringLiteral("#sync #read 💥 Conflict")), 0u);
  EXPECT_EQ(logged(kLogDebug, QStringLiteral("#sync #read ✅")), 0u);
  EXPECT_EQ(logged(kLogWarning, QStringLiteral("#sync #read 💥 invalid key color")), 1u);
}

}  // namespace
}  // namespace qd::testing
