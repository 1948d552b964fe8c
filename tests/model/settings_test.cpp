// The shared settings record, its tax rates and small settings, and the per-device record.

#include "model_fixture.h"

#include "foundation/json.h"
#include "model/record_lookup.h"
#include "platform/kit/user_defaults.h"
#include "foundation/device_id.h"

namespace qd {
namespace {

using SettingsTest = ModelTest;

TEST_F(SettingsTest, SharedRecordIsMadeAndSavedOnce) {
  auto settings = SettingsSchema::qySingletonWithMoc(moc());
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->uid(), "00000000000000000000000001");
  EXPECT_EQ(settings->title(), "Shared settings");
  // The first call saves the record it makes, so nothing is pending afterwards; the second call
  // returns the same object.
  EXPECT_FALSE(moc().hasChanges());
  EXPECT_EQ(SettingsSchema::qySingletonWithMoc(moc()), settings);
  reopen();
  EXPECT_EQ(all<SettingsSchema>(moc()).size(), 1u);
}

// With nothing stored, both readers give an empty result, not an error.
TEST_F(SettingsTest, LibraryWithoutTaxRatesHasNone) {
  auto settings = SettingsSchema::qySingletonWithMoc(moc());
  EXPECT_TRUE(settings->qyTaxRates().empty());
  EXPECT_TRUE(settings->qyTaxRatesList().empty());
}

TEST_F(SettingsTest, TaxRatesRoundTripByteExact) {
  auto settings = SettingsSchema::qySingletonWithMoc(moc());
  const TaxRateMap rates = {{"7", {7}}, {"19", {19}}};
  settings->setQyTaxRates(rates);
  // The keys are ordered as text, so "19" comes before "7", and whole rates are written without a
  // fraction. The list below is ordered by number instead: 7, then 19.
  EXPECT_EQ(settings->primitiveValue("sTaxRatesJson"), Value(QByteArray(R"({"19":{"rate":19},"7":{"rate":7}})")));
  ASSERT_TRUE(qySaveAndHandleError(moc()));
  reopen();
  // The earlier pointer belongs to the replaced context, so the singleton is asked for again.
  settings = SettingsSchema::qySingletonWithMoc(moc());
  EXPECT_EQ(settings->qyTaxRates(), rates);
  EXPECT_EQ(settings->qyTaxRatesList(), (std::vector<double>{7, 19}));
  EXPECT_EQ(settings->value("qyTaxRatesList"), Value(ValueArray{7.0, 19.0}));

  // Setting no rates stores an empty object, not a missing value.
  settings->setQyTaxRates({});
  EXPECT_EQ(settings->primitiveValue("sTaxRatesJson"), Value(QByteArray("{}")));
}

TEST_F(SettingsTest, FractionalRateIsKeyedByItsText) {
  auto settings = SettingsSchema::qySingletonWithMoc(moc());
  // The key comes from the rate itself: 5.5 gives "5.5", with no rounding to a whole percent.
  settings->setQyTaxRates({{qyKeyForTaxRate(5.5), {5.5}}});
  EXPECT_EQ(settings->primitiveValue("sTaxRatesJson"), Value(QByteArray(R"({"5.5":{"rate":5.5}})")));
}

TEST_F(SettingsTest, UnreadableTaxRatesReadAsNoneAndStayStored) {
  auto settings = SettingsSchema::qySingletonWithMoc(moc());
  // Four ways to be unreadable: broken JSON, a list in place of an object, a rate given as text,
  // and an entry without a rate.
  const char* texts[] = {"{not json", "[19, 7]", R"({"19":{"rate":"19"}})", R"({"19":{}})"};
  for (const char* text : texts) {
    // A new recorder for each text, so the expected count of one warning holds for that text
    // alone.
    LogRecorder log;
    settings->setValue("sTaxRatesJson", QByteArray(text));
    EXPECT_TRUE(settings->qyTaxRates().empty()) << text;
    EXPECT_EQ(log.count(kLogWarning, "Error decoding tax rates: "), 1) << text;
    // Reading must not overwrite what it cannot decode, or the stored text would be lost.
    EXPECT_EQ(settings->primitiveValue("sTaxRatesJson"), Value(QByteArray(text)));
  }
}

TEST_F(SettingsTest, SmallSettingsReadTheirDefaultsBelowOne) {
  auto settings = SettingsSchema::qySingletonWithMoc(moc());
  // Nothing is stored yet, so the defaults show: 3 feature pages and 1 for the others.
  EXPECT_EQ(settings->qyFeaturePages(), 3);
  EXPECT_EQ(settings->qyJournal(), 1);
  EXPECT_EQ(settings->qyFinancialYearDay(), 1);
  EXPECT_EQ(settings->qyFinancialYearMonth(), 1);
  settings->setQyFeaturePages(1);
  EXPECT_EQ(settings->qyFeaturePages(), 1);
  // A value below one reads as the default, so 0 gives 3 again, while the 1 set before is kept as
  // it is.
  settings->setQyFeaturePages(0);
  EXPECT_EQ(settings->qyFeaturePages(), 3);
  settings->setQyFinancialYearMonth(7);
  EXPECT_EQ(settings->value("qyFinancialYearMonth"), Value(7));
  // Too large for the attribute, so it is capped at 32767, the largest 16-bit integer, instead of
  // wrapping round.
  settings->setQyFinancialYearDay(100000);
  EXPECT_EQ(settings->primitiveValue("sFinancialYearDay"), Value(int64_t{32767}));
}

TEST_F(SettingsTest, SmallSettingSetterSavesEveryPendingChange) {
  auto settings = SettingsSchema::qySingletonWithMoc(moc());
  auto document = DocumentSchema::qyMakeDocumentSchemaWithMOC(moc());
  // Copied now because the document belongs to the context that reopen() replaces.
  const QString uid = document->uid();
  // The setter saves the whole context, so the unrelated new document reaches the store too.
  // Calling it in the middle of an unfinished edit would save that edit as well.
  settings->setQyJournal(4);
  EXPECT_FALSE(moc().hasChanges());
  reopen();
  EXPECT_EQ(SettingsSchema::qySingletonWithMoc(moc())->primitiveValue("sJournalViewPerYear"), Value(int64_t{4}));
  EXPECT_TRUE(fetchRecord<DocumentSchema>(uid, &moc()));
}

TEST_F(SettingsTest, SmallSettingObserversHearOfAttributeChanges) {
  auto settings = SettingsSchema::qySingletonWithMoc(moc());
  std::vector<RecordChange> changes;
  int observer = moc().addChangeObserver([&](const ChangeNotification& n) { changes = n.updated; });
  // The change is made to the stored attribute; observers of the derived qyFeaturePages must hear
  // of it, and those of qyJournal must not.
  settings->setKVOPrimitiveValue("sFeaturePages", 2);
  moc().processPendingChanges();
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_TRUE(changeAffectsKey(changes[0], "qyFeaturePages"));
  EXPECT_FALSE(changeAffectsKey(changes[0], "qyJournal"));
  moc().removeObserver(observer);
}

class LocalSettingsTest : public ModelTest {
 protected:
  // Asks the current context on each call, so it still works after reopen(), and it makes the
  // record when there is none.
  std::shared_ptr<LocalSchema> local() { return LocalSchema::qySingletonWithMoc(moc()); }
};

TEST_F(LocalSettingsTest, FirstCallMakesTheDeviceIdAndTheRecord) {
  // Removing the stored id makes this call behave like the first start on a device: a new id of 26
  // characters is made, kept in the user defaults and used as the record's uid.
  UserDefaults::standard().remove(kDeviceIdDefaultsKey);
  auto record = local();
  const QString id = UserDefaults::standard().stringValue(kDeviceIdDefaultsKey);
  ASSERT_EQ(id.size(), 26);
  EXPECT_EQ(record->uid(), id);
  EXPECT_EQ(record->title(), "Per device settings for " + id);
  EXPECT_FALSE(moc().hasChanges());
  int saves = 0;
  // Added after the record was made and saved, so it counts only what the second call does, which
  // is to find the record and save nothing.
  int observer = moc().addSaveObserver([&](const SaveNotification&) { ++saves; });
  EXPECT_EQ(local(), record);
  EXPECT_EQ(saves, 0);
  moc().removeObserver(observer);
}

TEST_F(LocalSettingsTest, RecordsOfOtherDevicesAreNeverReturned) {
  // Another device's record is already in the store, so the lookup must go by this device's uid
  // and not take the first record of the entity.
  auto other = insertRecord<LocalSchema>(QString("another device"), QString("theirs"), moc());
  ASSERT_TRUE(qySaveAndHandleError(moc()));
  auto record = local();
  EXPECT_NE(record, other);
  EXPECT_EQ(record->uid(), currentDeviceId());
}

TEST_F(LocalSettingsTest, ColumnListsReadWhatTheTextHolds) {
  auto record = local();
  // An empty optional means that nothing could be read. "42" is valid JSON and is returned as the
  // number 42, so a caller cannot rely on getting a list.
  struct Case {
    Value stored;
    std::optional<Value> read;
  } const cases[] = {
      {Value(), std::nullopt},
      {Value("[{\"key\":"), std::nullopt},
      {Value("42"), Value(int64_t{42})},
      {Value(R"([{"key":"date"}])"), Value(ValueArray{Value{{"key", Value("date")}}})},
  };
  for (const Case& c : cases) {
    record->setValue("lExportColumns", c.stored);
    EXPECT_EQ(record->qyExportColumns(), c.read) << c.stored.toString().toStdString();
  }
}

TEST_F(LocalSettingsTest, ColumnListsAreWrittenCompactAndSorted) {
  auto record = local();
  // "width" is given before "key" and the url has a slash: the stored text must sort the keys,
  // leave the slash unescaped and contain no spaces.
  const Value columns(ValueArray{Value{{"width", Value(120)}, {"key", Value("asset/url")}}, Value{{"key", Value("gross")}}});
  record->setQyReportColumns(columns);
  EXPECT_EQ(record->text("lReportColumns"), R"([{"key":"asset/url","width":120},{"key":"gross"}])");
  ASSERT_TRUE(qySaveAndHandleError(moc()));
  reopen();
  // Reads the columns back through a new record object, so the comparison covers the saved text
  // and its decoding.
  EXPECT_EQ(local()->qyReportColumns(), columns);

  // No columns clears the attribute instead of storing an empty list.
  local()->setQyReportColumns(std::nullopt);
  EXPECT_FALSE(local()->text("lReportColumns"));
  // The setter, unlike the reader, insists on a list: a plain text leaves nothing stored.
  local()->setQyExportColumns(Value("not a list"));
  EXPECT_FALSE(local()->text("lExportColumns"));
}

TEST_F(LocalSettingsTest, ColumnObserversHearOfAttributeChanges) {
  auto record = local();
  std::vector<RecordChange> changes;
  int observer = moc().addChangeObserver([&](const ChangeNotification& n) { changes = n.updated; });
  // The raw text is set directly, past the typed setter, and must still be reported as a change of
  // qyReportColumns alone.
  record->setKVOPrimitiveValue("lReportColumns", Value("[]"));
  moc().processPendingChanges();
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_TRUE(changeAffectsKey(changes[0], "qyReportColumns"));
  EXPECT_FALSE(changeAffectsKey(changes[0], "qyExportColumns"));
  moc().removeObserver(observer);
}

// A deleted record of this device is no longer found, so a new one takes its uid. Disabled
// while the object model keeps uids unique per entity: the replacement then cannot be saved.
// One record per uid: the tombstone comes back to life, no second record beside it.
TEST_F(LocalSettingsTest, DeletedRecordOfThisDeviceIsRevived) {
  auto first = local();
  first->setQyIsDeleted(true);
  // The deletion is saved first, so the next call meets a stored tombstone and not a pending
  // change.
  ASSERT_TRUE(qySaveAndHandleError(moc()));
  // The lookup has to see deleted records here: it finds the tombstone by its uid, clears the
  // deleted flag and saves, so the count stays at one.
  auto second = local();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->uid(), first->uid());
  EXPECT_FALSE(second->qyIsDeleted());
  EXPECT_EQ(qyCount(moc(), LocalSchema::kEntityName, std::nullopt), 1);
  EXPECT_FALSE(moc().hasChanges()) << "the revival is saved";
}

}  // namespace
}  // namespace qd
