// Creation values, the primitive setters, deleting and the attribute-name table.

#include "model_fixture.h"

#include "model/record_lookup.h"
#include "model/schema_keys.h"
#include "platform/store/entity_model.h"
#include "foundation/device_id.h"

namespace qd {
namespace {

using RecordClassesTest = ModelTest;

// Creation reads the clock itself, so the test takes the time before and after and expects the
// creation date between the two.
TEST_F(RecordClassesTest, NewDocumentHasItsCreationValuesAndNothingElse) {
  const QDateTime before = QDateTime::currentDateTimeUtc();
  auto document = DocumentSchema::qyMakeDocumentSchemaWithMOC(moc());
  const QDateTime after = QDateTime::currentDateTimeUtc();
  ASSERT_TRUE(document);

  EXPECT_EQ(document->uid().size(), 26);
  // The title starts as an empty text, which differs from a missing value.
  EXPECT_EQ(document->primitiveValue("title"), Value(QString("")));
  ASSERT_TRUE(document->date("dateCreated"));
  EXPECT_GE(*document->date("dateCreated"), before);
  EXPECT_LE(*document->date("dateCreated"), after);
  EXPECT_EQ(document->date("dateUpdated"), document->date("dateCreated"));
  for (const char* flag : {"deleted_", "archived", "busy", "star", "credit", "confirmed", "ocr"})
    EXPECT_EQ(document->primitiveValue(flag), Value(false)) << flag;
  EXPECT_EQ(document->primitiveValue("currencyCode"), Value("USD"));

  // The attributes the loop below skips. syncTime_ is exempt there, but its value is not checked
  // by this test.
  const QStringList set = {"uid", "title", "dateCreated", "dateUpdated", "deleted_", "archived", "busy",
                           "star", "credit", "confirmed", "ocr", "currencyCode", "syncTime_"};
  // Walking the entity's own attributes means that a new attribute with a creation value fails
  // here until it is added to the list above.
  for (const auto& attribute : document->entity().attributes()) {
    if (set.contains(attribute.name)) continue;
    EXPECT_TRUE(document->primitiveValue(attribute.name).isMissing()) << attribute.name.toStdString();
  }
}

// After reopen() the records are built again from the store, and all() reports a failure for a
// record that cannot be cast to the class asked for.
TEST_F(RecordClassesTest, FetchedRecordsAreOfTheirClass) {
  insertRecord<ContactSchema>("c1", "Acme", moc());
  DocumentSchema::qyMakeDocumentSchemaWithMOC(moc());
  ASSERT_TRUE(qySaveAndHandleError(moc()));
  reopen();
  EXPECT_EQ(all<ContactSchema>(moc()).size(), 1u);
  EXPECT_EQ(all<DocumentSchema>(moc()).size(), 1u);
}

TEST_F(RecordClassesTest, NewSourceCarriesThisDevicesId) {
  // Neither uid nor title is given; the record must still be made and carry the device id.
  auto source = insertRecord<SourceSchema>(std::nullopt, std::nullopt, moc());
  ASSERT_TRUE(source);
  EXPECT_EQ(source->text("did"), currentDeviceId());
}

TEST_F(RecordClassesTest, PrimitiveSetterNotifiesOnlyRealChanges) {
  auto contact = insertRecord<ContactSchema>("c1", "Acme", moc());
  // Saving first gets the insertion out of the way, so the counter starts at zero and sees just
  // the changes made by the steps.
  ASSERT_TRUE(qySaveAndHandleError(moc()));
  int updates = 0;
  int observer = moc().addChangeObserver([&](const ChangeNotification& n) { updates += n.updated.size(); });

  // The steps run in order on one contact and the counts add up: the last step needs the iban
  // stored by the third, and takes the total from 1 to 2.
  struct Step {
    const char* key;
    Value value;
    int notifications;  // counted so far
  } const steps[] = {
      {"title", Value("Acme"), 0},  // equal to the stored value
      {"iban", Value(), 0},         // none where none is stored
      {"iban", Value("DE02"), 1},
      {"iban", Value(), 2},         // from a value to none: once
  };
  for (const Step& step : steps) {
    contact->setKVOPrimitiveValue(step.key, step.value);
    // Notifications are delivered here. Doing it after each step keeps two changes of the same
    // record from arriving as one.
    moc().processPendingChanges();
    EXPECT_EQ(updates, step.notifications) << step.key;
  }
  // The observer holds a reference to the local counter, so it must go before the counter does.
  moc().removeObserver(observer);
}

TEST_F(RecordClassesTest, SilentSetterStoresWithoutNotification) {
  auto contact = insertRecord<ContactSchema>("c1", "Acme", moc());
  ASSERT_TRUE(qySaveAndHandleError(moc()));
  int updates = 0;
  int observer = moc().addChangeObserver([&](const ChangeNotification& n) { updates += n.updated.size(); });
  // The setter still reports success, and the save below still writes the value; only the change
  // notification is left out.
  EXPECT_TRUE(contact->setSilentPrimitiveValue("iban", Value("DE02")));
  moc().processPendingChanges();
  EXPECT_EQ(updates, 0);
  ASSERT_TRUE(qySaveAndHandleError(moc()));
  reopen();
  // The old contact belongs to the context that reopen() replaced, so the record is fetched again
  // by uid.
  EXPECT_EQ(fetchRecord<ContactSchema>("c1", &moc())->text("iban"), "DE02");
  moc().removeObserver(observer);
}

TEST_F(RecordClassesTest, RefusedValueIsLoggedAndKept) {
  // The recorder must exist before the setter runs, since it sees only lines logged while it
  // lives.
  LogRecorder log;
  auto contact = insertRecord<ContactSchema>("c1", "Acme", moc());
  // The title takes text, so an integer is refused: the setter returns false, logs one error with
  // key and value, and the old title stays.
  EXPECT_FALSE(contact->setKVOPrimitiveValue("title", Value(int64_t{12})));
  EXPECT_EQ(contact->title(), "Acme");
  EXPECT_EQ(log.count(kLogError, "exception for setKVOPrimitiveValue. key=title, value=12"), 1);
}

TEST_F(RecordClassesTest, DeletingAContactDetachesEveryDocumentNamingIt) {
  auto contact = insertRecord<ContactSchema>("c1", "Acme", moc());
  std::vector<std::shared_ptr<DocumentSchema>> documents;
  for (int i = 0; i < 3; ++i) {
    documents.push_back(DocumentSchema::qyMakeDocumentSchemaWithMOC(moc()));
    documents.back()->setValue("contact", Value("c1"));
  }
  // One document is archived and one deleted, to show that detaching does not stop at those in
  // ordinary use.
  documents[1]->setValue("archived", true);
  documents[2]->setQyIsDeleted(true);
  auto other = DocumentSchema::qyMakeDocumentSchemaWithMOC(moc());
  other->setValue("contact", Value("c2"));
  // With everything saved here, the hasChanges() check at the end shows that deleting leaves its
  // changes pending and does not save them.
  ASSERT_TRUE(qySaveAndHandleError(moc()));

  contact->setQyIsDeleted(true);
  for (const auto& document : documents) EXPECT_TRUE(document->primitiveValue("contact").isMissing());
  EXPECT_EQ(other->text("contact"), "c2");
  // Deleting sets the archived flag as well as the deleted one.
  EXPECT_TRUE(contact->isArchived());
  EXPECT_TRUE(contact->qyIsDeleted());
  EXPECT_TRUE(moc().hasChanges());
}

TEST_F(RecordClassesTest, DeletingACategoryDetachesItsDocuments) {
  auto category = insertRecord<CategorySchema>("k1", "Travel", moc());
  auto document = DocumentSchema::qyMakeDocumentSchemaWithMOC(moc());
  document->setValue("category", Value("k1"));
  // The contact reference holds the same text "k1" on purpose: detaching must go by attribute, not
  // by the uid alone. Nothing is saved in this test, so pending documents must be reached too.
  document->setValue("contact", Value("k1"));
  category->setQyIsDeleted(true);
  EXPECT_TRUE(document->primitiveValue("category").isMissing());
  EXPECT_EQ(document->text("contact"), "k1") << "only the category reference goes";
}

TEST_F(RecordClassesTest, UndeletingLeavesTheRecordArchived) {
  auto tag = insertRecord<TagSchema>("t1", "Urgent", moc());
  tag->setQyIsDeleted(true);
  // Undeleting clears just the deleted flag. The archived flag set by the deletion stays, since
  // the record does not remember whether it was archived before.
  tag->setQyIsDeleted(false);
  EXPECT_FALSE(tag->qyIsDeleted());
  EXPECT_TRUE(tag->isArchived());
}

TEST_F(RecordClassesTest, ObserversOfQyIsDeletedHearOfDeletedChanges) {
  auto tag = insertRecord<TagSchema>("t1", "Urgent", moc());
  ASSERT_TRUE(qySaveAndHandleError(moc()));
  std::vector<RecordChange> changes;
  // The observer keeps the latest notification, replacing earlier ones.
  int observer = moc().addChangeObserver([&](const ChangeNotification& n) { changes = n.updated; });
  tag->setKVOPrimitiveValue("deleted_", true);
  moc().processPendingChanges();
  ASSERT_EQ(changes.size(), 1u);
  // qyIsDeleted is derived from deleted_, so a change of the stored attribute must also count as a
  // change of the derived key, but not of unrelated keys.
  EXPECT_TRUE(changeAffectsKey(changes[0], "qyIsDeleted"));
  EXPECT_FALSE(changeAffectsKey(changes[0], "title"));
  EXPECT_EQ(tag->keyPathsForValuesAffecting("qyIsDeleted"), QStringList{"deleted_"});
  EXPECT_EQ(tag->value("qyIsDeleted"), Value(true));
  moc().removeObserver(observer);
}

TEST(SchemaKeysTest, ListsHaveTheBaseNamesFirstAndTheirOwnCounts) {
  // The counts include the 11 base names: CategorySchema and TagSchema add none, ContactSchema
  // adds one, and DocumentSchema adds 40 - 11 = 29.
  const std::pair<const char*, int> counts[] = {
      {"SettingsSchema", 43}, {"DocumentSchema", 40},     {"LocalSchema", 34},    {"SourceSchema", 17},
      {"ContactSchema", 12},  {"DocumentTypeSchema", 12}, {"CategorySchema", 11}, {"TagSchema", 11}};
  const QStringList base = {"archived", "dateCreated", "dateUpdated", "deleted_", "name", "notes",
                            "syncHistory_", "syncTime_", "title", "type", "uid"};
  for (const auto& [entity, count] : counts) {
    auto keys = schemaKeys(entity);
    ASSERT_TRUE(keys) << entity;
    EXPECT_EQ(keys->size(), count) << entity;
    EXPECT_EQ(keys->mid(0, 11), base) << entity;
  }
  // The base has no list under its own name, and entity names are matched by case.
  EXPECT_FALSE(schemaKeys("BaseSchema"));
  EXPECT_FALSE(schemaKeys("documentschema"));
  EXPECT_TRUE(schemaKeys("SettingsSchema")->contains("sFinancialYearMonth"));
}

// Sync writes every listed key into records and drops any other: the lists and the object
// model must name the same attributes.
TEST(SchemaKeysTest, ListsNameExactlyTheAttributesOfTheModel) {
  const auto& table = schemaKeysByEntityName();
  for (const auto& entity : ObjectModel::shared()->entities()) {
    ASSERT_TRUE(table.contains(entity->name())) << entity->name().toStdString();
    QStringList modelNames;
    for (const auto& attribute : entity->attributes()) modelNames << attribute.name;
    // Both sides are sorted because string lists compare by position and only the set of names
    // matters here.
    modelNames.sort();
    QStringList listed = table.value(entity->name());
    listed.sort();
    EXPECT_EQ(listed, modelNames) << entity->name().toStdString();
  }
  // The loop proves that each entity has a list; equal sizes then prove that no list is left over
  // for an entity the model lacks.
  EXPECT_EQ(table.size(), static_cast<qsizetype>(ObjectModel::shared()->entities().size()));
}

}  // namespace
}  // namespace qd
