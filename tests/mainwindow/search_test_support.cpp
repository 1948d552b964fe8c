/*
 * Builds the small search library and answers which of its documents a predicate selects. The
 * fixture inserts contacts, categories and tags, then documents that refer to them by uid, and
 * saves them together. One selection evaluates the predicate on each fetched record, the other
 * hands it to the store; tests compare both with sets spelled as letters. The fixture has to be
 * saved before the store is asked, since its SQL reads stored rows.
 */
#include "search_test_support.h"

#include <gtest/gtest.h>

#include "foundation/json.h"
#include "model/document_schema.h"
#include "model/schema_classes.h"
#include "platform/kit/decimal.h"
#include "platform/store/context_operations.h"
#include "platform/store/sql_predicate.h"

namespace qd::testing {
namespace {

// One contact, category or tag; documents refer to it by this uid.
struct Titled {
  const char* uid;
  const char* title;
  bool deleted;
};

// Serves the three titled entities alike. The deleted flag is written only where it is true; other
// records keep what the insert gave them.
void makeRecords(ObjectContext& moc, const QString& entity, std::initializer_list<Titled> records) {
  for (const Titled& r : records) {
    RecordPtr record = moc.insertNewObject(entity);
    record->setValue(QStringLiteral("uid"), Value(QString::fromUtf8(r.uid)));
    record->setValue(QStringLiteral("title"), Value(QString::fromUtf8(r.title)));
    if (r.deleted) record->setValue(QStringLiteral("deleted_"), Value(true));
  }
}

// A null text leaves its key unset, which differs from an empty or zero value: K has a gross of 0,
// while G has none. The contact, category and tags are uids of the titled records, not titles.
struct Doc {
  const char* uid;
  const char* title;
  const char* gross;   // nullptr: unset
  const char* amount;  // nullptr: unset
  bool credit;
  const char* currency;
  const char* contact = nullptr;
  const char* category = nullptr;
  std::initializer_list<const char*> tags = {};
  bool tagsStored = false;  // an empty tag object stored rather than none
  const char* content = nullptr;
  const char* notes = nullptr;
  const char* name = nullptr;
};

}  // namespace

// The titles include near misses: "Zeta Acme" holds the word but doesn't start with it, and "Acme
// Gone" starts with it but is deleted. A search for @acme must therefore find B, C and M, and
// neither D nor E.
void makeSearchFixture(ObjectContext& moc) {
  makeRecords(moc, ContactSchema::kEntityName,
              {{"mueller", "Müller GmbH", false},
               {"acme", "Acme Corp", false},
               {"gone", "Acme Gone", true},
               {"zeta", "Zeta Acme", false},
               {"hx", "#x Versand", false}});
  makeRecords(moc, CategorySchema::kEntityName,
              {{"travel", "Reisekosten", false},
               {"fuel", "Fuel", false},
               {"oldfuel", "Fuel Old", true},
               {"blank", "", false}});
  makeRecords(moc, TagSchema::kEntityName,
              {{"rent", "Rent", false},
               {"miete", "Miete", false},
               {"y2024", "2024 Q1", false},
               {"rental", "Rental", true},
               {"zins", "Zins", false}});
  // The values overlap on purpose across fields. A search for 100 finds A and B by their gross, J
  // by its foreign amount and D by its title "Invoice 100", while =100 leaves D out. Changing a
  // value here can change the expected letters of several searches.
  const Doc docs[] = {
      {"A", "Miete Januar", "100", nullptr, false, "EUR", "mueller", "travel", {"miete", "rent"}},
      {"B", "Rent March", "100.00", nullptr, true, "EUR", "acme", "fuel", {"rent"}},
      {"C", "Tankstelle", "50", nullptr, true, "EUR", "acme", "fuel", {}, true, "Fuel receipt 12,50"},
      {"D", "Invoice 100", "75", nullptr, false, "EUR", "zeta", nullptr, {}, false, nullptr, "abc def"},
      {"E", "Büro Bedarf", "1000.5", "1200", false, "USD", "gone", "oldfuel", {"rental", "zins"}},
      {"F", "Straßenreinigung", "2024", nullptr, false, "EUR", nullptr, nullptr, {}, false, nullptr, nullptr,
       "report 2024"},
      {"G", "Office", nullptr, nullptr, false, "EUR", nullptr, nullptr, {}, false, "office rent paid",
       "Hinweis: bezahlt"},
      {"H", "Abc12 Notiz", "12", nullptr, false, "EUR"},
      {"I", "Kleinbetrag", "30", nullptr, false, "EUR"},
      {"J", "Dollar", nullptr, "100", true, "USD"},
      {"K", "Nullsumme", "0", nullptr, false, "EUR", nullptr, nullptr, {}, false, nullptr, "Betrag 0"},
      {"M", "Maschine", "1500", nullptr, true, "EUR", "acme"},
      {"N", "Porto", "50", nullptr, false, "EUR"},
      {"O", "Quartal", "80", nullptr, false, "EUR", "hx", nullptr, {"y2024"}},
      {"R", "Zwölf", "12", nullptr, true, "EUR"},
      {"S", "Rentenversicherung", "88", nullptr, false, "EUR"},
  };
  for (const Doc& d : docs) {
    RecordPtr doc = moc.insertNewObject(DocumentSchema::kEntityName);
    // Skips null texts, so the key stays unset rather than holding an empty string.
    const auto set = [&](const char* key, const char* text) {
      if (text) doc->setValue(QLatin1String(key), Value(QString::fromUtf8(text)));
    };
    set("uid", d.uid);
    set("title", d.title);
    set("currencyCode", d.currency);
    set("contact", d.contact);
    set("category", d.category);
    set("content", d.content);
    set("notes", d.notes);
    set("name", d.name);
    // The parsed number is dereferenced unchecked, so the texts above must be valid decimals. A's
    // "100" and B's "100.00" are equal as numbers, and =100 finds both.
    if (d.gross) doc->setValue(QStringLiteral("gross"), Value(*Decimal::fromString(QString::fromLatin1(d.gross))));
    if (d.amount) doc->setValue(QStringLiteral("amount"), Value(*Decimal::fromString(QString::fromLatin1(d.amount))));
    doc->setValue(QStringLiteral("credit"), Value(d.credit));
    // Tags are stored as an object with each tag's uid set to true: A gets miete and rent. Having
    // no tags occurs in two forms, an empty object for C and an unset key for documents such as D,
    // and searches must treat them alike.
    if (d.tags.size() > 0 || d.tagsStored) {
      ValueObject flags;
      for (const char* tag : d.tags) flags.emplace(QString::fromUtf8(tag), Value(true));
      doc->setValue(QStringLiteral("tagsJson"), Value(stableJSONBytes(Value(std::move(flags)))));
    }
  }
  // A failed assertion leaves only this function; the calling SetUp goes on.
  ASSERT_TRUE(qySaveAndHandleError(moc));
}

// Fetches every document without a condition and applies the predicate here, so the store takes no
// part in the choice. A failed fetch gives an empty set.
UidSet uidsInMemory(ObjectContext& moc, const std::optional<Predicate>& predicate) {
  UidSet uids;
  for (const RecordPtr& record :
       qyFetch(moc, DocumentSchema::kEntityName, std::nullopt).value_or(std::vector<RecordPtr>{}))
    if (!predicate || predicate->evaluate(*record)) uids.insert(record->primitiveValue(QStringLiteral("uid")).toString());
  return uids;
}

UidSet uidsInStore(ObjectContext& moc, const std::optional<Predicate>& predicate) {
  const EntityDescription* documents = moc.model().entity(u"DocumentSchema");
  // The compiled form serves only this check; the fetch below is given the predicate itself.
  const CompiledPredicate compiled = compilePredicate(predicate, *documents);
  EXPECT_FALSE(compiled.remainder) << compiled.remainder->description().toStdString();
  FetchRequest request{QString(DocumentSchema::kEntityName)};
  request.predicate = predicate;
  StoreError error;
  UidSet uids;
  for (const RecordPtr& record : moc.execute(request, &error).value_or(std::vector<RecordPtr>{}))
    uids.insert(record->primitiveValue(QStringLiteral("uid")).toString());
  // A failed count becomes -1 and so can't pass for an empty result.
  EXPECT_EQ(moc.count(request, &error).value_or(-1), static_cast<int64_t>(uids.size()));
  return uids;
}

UidSet allUids(ObjectContext& moc) { return uidsInMemory(moc, std::nullopt); }

// Uids in removed that all doesn't hold have no effect.
UidSet without(const UidSet& all, const UidSet& removed) {
  UidSet rest;
  for (const QString& uid : all)
    if (!removed.count(uid)) rest.insert(uid);
  return rest;
}

// An empty text gives the empty set, which is how a test expects no document. The pointer is read
// at once, so it must not be null.
UidSet lettersOf(const char* letters) {
  UidSet uids;
  for (const char* c = letters; *c; ++c)
    if (*c != ' ') uids.insert(QString(QLatin1Char(*c)));
  return uids;
}

}  // namespace qd::testing
