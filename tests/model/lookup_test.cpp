// Lookups by uid and title, creation, the default document type and this device's folders.

#include "model_fixture.h"

#include "model/interface_texts.h"
#include "model/record_filters.h"
#include "model/record_lookup.h"
#include "platform/store/context_operations.h"
#include "foundation/device_id.h"

#include <functional>

namespace qd {
namespace {

using LookupTest = ModelTest;

TEST_F(LookupTest, ArchivedRecordsAreFoundAndDeletedOnesAreNot) {
  insertRecord<ContactSchema>("archived", "Archived", moc())->setValue("archived", true);
  insertRecord<ContactSchema>("deleted", "Deleted", moc())->setQyIsDeleted(true);
  ASSERT_TRUE(qySaveAndHandleError(moc()));
  // Opens the store again, so that the lookups find what was saved and not the objects still in
  // memory.
  reopen();
  EXPECT_TRUE(fetchRecord<ContactSchema>("archived", &moc()));
  EXPECT_TRUE(fetchRecordByTitle<ContactSchema>("Archived", &moc()));
  EXPECT_FALSE(fetchRecord<ContactSchema>("deleted", &moc()));
  EXPECT_FALSE(fetchRecordByTitle<ContactSchema>("Deleted", &moc()));
}

// A uid is looked up within one entity, so the contact c1 is not found as a category. The last
// line shows that it can be found even before it is saved.
TEST_F(LookupTest, LookupsWithoutContextUidOrOfAnotherClassGiveNothing) {
  insertRecord<ContactSchema>("c1", "Acme", moc());
  EXPECT_FALSE(fetchRecord<ContactSchema>("c1", nullptr));
  EXPECT_FALSE(fetchRecord<ContactSchema>(std::nullopt, &moc()));
  EXPECT_FALSE(fetchRecord<CategorySchema>("c1", &moc()));
  EXPECT_TRUE(fetchRecord<ContactSchema>("c1", &moc()));
}

// The whole title has to match, which is why muller alone finds nothing. Case and diacritics are
// ignored, but a leading space counts as a difference.
TEST_F(LookupTest, TitleIsComparedIgnoringCaseAndDiacriticsButNotTrimmed) {
  insertRecord<ContactSchema>("c1", "Müller GmbH", moc());
  ASSERT_TRUE(qySaveAndHandleError(moc()));
  const std::pair<const char*, bool> cases[] = {
      {"muller gmbh", true}, {"MÜLLER GMBH", true}, {" muller gmbh", false}, {"muller", false}};
  for (const auto& [title, found] : cases)
    EXPECT_EQ(fetchRecordByTitle<ContactSchema>(QString::fromUtf8(title), &moc()) != nullptr, found) << title;
}

// The lookups have predicates of their own in place of parsed filter text. Equal descriptions keep
// the two from drifting apart, and the quote inside the uid checks that an argument is escaped
// alike in both.
TEST(LookupFilterTest, LookupFiltersAreTheFilterTextsWithTheirArgument) {
  EXPECT_EQ(byUidPredicate("a\"b").description(), Predicate::format(kByUidFilter, {Value("a\"b")}).description());
  EXPECT_EQ(byTitlePredicate("Müller").description(),
            Predicate::format(kByTitleFilter, {Value("Müller")}).description());
}

// A memo answers a lookup made before from its answer, so a record changed behind its back
// stays as first found; a record made or revived through the lookups is seen at once.
TEST_F(LookupTest, MemoAnswersRepeatedLookupsAndForgetsAnEntityOnCreation) {
  auto acme = insertRecord<ContactSchema>("c1", "Acme", moc());
  ASSERT_TRUE(qySaveAndHandleError(moc()));
  {
    // The memo serves lookups in this context for as long as it exists, so the block around it
    // sets how long answers may be out of date.
    const RecordLookupMemo memo(moc());
    EXPECT_EQ(fetchRecordByTitle<ContactSchema>("ACME", &moc()), acme);
    // Finding nothing is an answer too, and it must not hide the record made under this uid a few
    // lines below.
    EXPECT_FALSE(fetchRecord<ContactSchema>("c2", &moc()));
    acme->setValue("title", QStringLiteral("Renamed"));
    EXPECT_EQ(fetchRecordByTitle<ContactSchema>("ACME", &moc()), acme) << "answered from the memo";
    auto made = insertRecord<ContactSchema>("c2", "Beta", moc());
    EXPECT_EQ(fetchRecord<ContactSchema>("c2", &moc()), made) << "the creation made the memo forget contacts";
    // The creation dropped all remembered contact lookups, so the title is searched anew and acme,
    // by now called Renamed, no longer matches.
    EXPECT_FALSE(fetchRecordByTitle<ContactSchema>("ACME", &moc()));
    insertRecord<ContactSchema>("c3", "Gone", moc())->setQyIsDeleted(true);
    EXPECT_FALSE(fetchRecord<ContactSchema>("c3", &moc()));
    // Here the deleted record comes back under its old uid. The lookup before it found nothing, so
    // reviving has to make the memo forget just as inserting does.
    auto revived = fetchReviveOrInsertRecord<ContactSchema>("c3", "Gone", moc());
    EXPECT_EQ(fetchRecord<ContactSchema>("c3", &moc()), revived);
  }
  acme->setValue("title", QStringLiteral("Acme"));
  EXPECT_EQ(fetchRecordByTitle<ContactSchema>("Beta", &moc())->uid(), "c2");
}

// An import of many batches, each in a child context of its own, looked up the same contacts
// in every batch. Kept lookups let a later batch take what an earlier one found, while each
// record of the answer is still live and matching, and until a record is made through the
// lookups; an answer that found nothing is asked again.
TEST_F(LookupTest, KeptLookupsServeTheNextBatchWhileTheirRecordsStillMatch) {
  struct Case {
    const char* name;
    std::function<void(ContactSchema& acme)> between;  // in the main context, saved after
    int byTitle;                                       // contacts of the second batch's lookup
    bool byUid;
    bool nope;  // the uid the first batch did not find
  };
  // Creates a contact directly in the context, past the lookup functions, so the kept lookups are
  // not told about it.
  const auto insertedBeside = [this](const char* uid, const char* title) {
    RecordPtr record = moc().insertNewObject(ContactSchema::kEntityName);
    record->setValue("uid", QString::fromLatin1(uid));
    record->setValue("title", QString::fromLatin1(title));
  };
  // Renaming breaks the answer by title but not the one by uid, so it gives 0 and true. A second
  // acme made through the lookups clears what was kept, and both are found; made beside them, it
  // stays unseen, because the kept answer c1 is still live and matching. The uid that found
  // nothing is asked again and thus turns up.
  const Case cases[] = {
      {"unchanged", [](ContactSchema&) {}, 1, true, false},
      {"renamed", [](ContactSchema& acme) { acme.setValue("title", QStringLiteral("Other")); }, 0, true, false},
      {"deleted", [](ContactSchema& acme) { acme.setQyIsDeleted(true); }, 0, false, false},
      {"another made by the lookups", [this](ContactSchema&) { insertRecord<ContactSchema>("c2", "acme", moc()); },
       2, true, false},
      {"another made beside them", [&](ContactSchema&) { insertedBeside("c2", "acme"); }, 1, true, false},
      {"the missing uid made beside them", [&](ContactSchema&) { insertedBeside("nope", "Nope"); }, 1, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the contacts of the case before, whose uids and titles would otherwise be found
    // again.
    const std::vector<RecordPtr> left = qyFetchReadingAll(moc(), ContactSchema::kEntityName, std::nullopt).value();
    for (const RecordPtr& record : left) moc().deleteObject(record);
    ASSERT_TRUE(qySaveAndHandleError(moc()));
    auto acme = insertRecord<ContactSchema>("c1", "Acme", moc());
    ASSERT_TRUE(qySaveAndHandleError(moc()));
    // Made anew for each case, outside the batches, since it has to outlive the child context of
    // the first one.
    const std::shared_ptr<KeptLookups> kept = newKeptLookups();
    // Runs lookups as one batch of an import does: in a new child context, on that context's own
    // queue, with a memo that shares the kept lookups. The memo is local to the inner function and
    // so ends before its context is destroyed.
    const auto batch = [&](const std::function<void(ObjectContext&)>& lookups) {
      std::unique_ptr<ObjectContext> child = moc().newChildContext();
      child->performAndWait([&] {
        const RecordLookupMemo memo(*child, kept);
        lookups(*child);
      });
    };
    // The first batch fills the kept lookups with three answers: one by title, one by uid and one
    // that found nothing.
    batch([](ObjectContext& child) {
      ASSERT_EQ(recordsMatching(ContactSchema::kEntityName, child, byTitlePredicate("ACME")).size(), 1u);
      ASSERT_TRUE(fetchRecord<ContactSchema>("c1", &child));
      ASSERT_FALSE(fetchRecord<ContactSchema>("nope", &child));
    });
    c.between(*acme);
    // Saves the change, so that the second batch meets it as settled data of the main context.
    ASSERT_TRUE(qySaveAndHandleError(moc()));
    batch([&](ObjectContext& child) {
      const std::vector<RecordPtr> titled = recordsMatching(ContactSchema::kEntityName, child, byTitlePredicate("ACME"));
      EXPECT_EQ(titled.size(), size_t(c.byTitle));
      // With two matching contacts c1 still has to come first, so callers that take the first
      // match get the same record as before.
      if (!titled.empty()) EXPECT_EQ(std::dynamic_pointer_cast<ContactSchema>(titled.front())->uid(), "c1");
      EXPECT_EQ(fetchRecord<ContactSchema>("c1", &child) != nullptr, c.byUid);
      EXPECT_EQ(fetchRecord<ContactSchema>("nope", &child) != nullptr, c.nope);
    });
  }
}

// Without a uid the record gets a new one of 26 characters, and without a title it gets the empty
// string, not a missing value. An entity name the model does not know gives no record.
TEST_F(LookupTest, CreationGivesAFreshUidAndTheEmptyTitle) {
  auto tag = insertRecord<TagSchema>(std::nullopt, std::nullopt, moc());
  ASSERT_TRUE(tag);
  EXPECT_EQ(tag->uid().size(), 26);
  EXPECT_EQ(tag->primitiveValue("title"), Value(QString("")));
  auto named = insertRecord<TagSchema>("t1", "Urgent", moc());
  EXPECT_EQ(named->uid(), "t1");
  EXPECT_EQ(named->title(), "Urgent");
  EXPECT_FALSE(qyCreateRecordWithMoc("NoSuchSchema", moc(), std::nullopt, std::nullopt));
}

// The type is found by its fixed uid and made just once. The translated title is used at creation
// only, so a title the user has changed survives later calls and reopening.
TEST_F(LookupTest, DefaultDocumentTypeIsMadeOncePerLibrary) {
  setInterfaceTextLookup([](const QString& key) -> std::optional<QString> {
    if (key == "documenttype.default") return QString("Document");
    return std::nullopt;
  });
  auto type = defaultDocumentType(moc());
  ASSERT_TRUE(type);
  EXPECT_EQ(type->uid(), "d0c5d0c5d0c5d0c5d0c5d0c5d0c5d0c5");
  EXPECT_EQ(type->title(), "Document");
  EXPECT_EQ(type->text("name"), "document");
  type->setValue("title", Value("Papers"));
  EXPECT_EQ(defaultDocumentType(moc()), type);
  ASSERT_TRUE(qySaveAndHandleError(moc()));
  reopen();
  EXPECT_EQ(defaultDocumentType(moc())->title(), "Papers");
  EXPECT_EQ(all<DocumentTypeSchema>(moc()).size(), 1u);
  // The lookup function is shared by the whole program, so it is taken out again before other
  // tests run.
  setInterfaceTextLookup(nullptr);
}

TEST_F(LookupTest, DefaultDocumentTypeWithoutTranslationHasTheEmptyTitle) {
  setInterfaceTextLookup(nullptr);
  EXPECT_EQ(defaultDocumentType(moc())->primitiveValue("title"), Value(QString("")));
}

// Despite its name, qyAllActiveWithMoc does not look at the active flag: s1 and s2 are both
// returned. What keeps a folder out is the did of another device, as in s3, or being deleted, as
// in s4.
TEST_F(LookupTest, ThisDevicesFoldersIncludeInactiveOnesOnly) {
  auto active = insertRecord<SourceSchema>("s1", std::nullopt, moc());
  active->setValue("active", true);
  insertRecord<SourceSchema>("s2", std::nullopt, moc())->setValue("active", false);
  insertRecord<SourceSchema>("s3", std::nullopt, moc())->setValue("did", Value("another device"));
  insertRecord<SourceSchema>("s4", std::nullopt, moc())->setQyIsDeleted(true);
  ASSERT_TRUE(qySaveAndHandleError(moc()));
  QStringList uids;
  for (const auto& source : SourceSchema::qyAllActiveWithMoc(moc())) uids << source->uid();
  // Sorted because the order of the result is not part of what is tested.
  uids.sort();
  EXPECT_EQ(uids, (QStringList{"s1", "s2"}));
}

// Of the four documents, the existing ones are all but the deleted one, which makes three. Taking
// away the archived one leaves two live, and that one is the trash.
TEST_F(LookupTest, StandardFiltersSelectTheirRecords) {
  auto live = DocumentSchema::qyMakeDocumentSchemaWithMOC(moc());
  auto trashed = DocumentSchema::qyMakeDocumentSchemaWithMOC(moc());
  trashed->setValue("archived", true);
  auto deleted = DocumentSchema::qyMakeDocumentSchemaWithMOC(moc());
  deleted->setQyIsDeleted(true);
  auto legacy = DocumentSchema::qyMakeDocumentSchemaWithMOC(moc());
  // A missing flag has to count as not set. A filter that asked for the value false would lose
  // such records from both the existing and the live ones.
  legacy->setValue("deleted_", Value());  // written by an older version: no flag at all
  legacy->setValue("archived", Value());
  ASSERT_TRUE(qySaveAndHandleError(moc()));
  // The filters then run on records read from the store, missing flags included.
  reopen();
  auto count = [&](const QString& filter) { return all<DocumentSchema>(moc(), Predicate::format(filter)).size(); };
  EXPECT_EQ(count(kExistingFilter), 3u);
  EXPECT_EQ(count(kLiveFilter), 2u);
  EXPECT_EQ(count(kTrashFilter), 1u);
}

}  // namespace
}  // namespace qd
