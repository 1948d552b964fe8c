/*
 * Fills a context with made-up records drawn from seeded number streams. Contacts, categories and
 * tags come first, because documents refer to them by uid and pick from the lists gathered on the
 * way. One stream decides the basic values and a second one the optional variation, which
 * overwrites some of them. Each draw moves its stream on, so adding, removing or reordering a draw
 * changes the values that follow. Everything is saved once, after the last document.
 */
#include "library_generator.h"

#include "foundation/json.h"
#include "model/document_schema.h"
#include "model/document_services.h"
#include "model/schema_classes.h"
#include "model/settings_schema.h"
#include "platform/kit/dates.h"
#include "platform/kit/decimal.h"
#include "platform/store/context_operations.h"

#include <QTimeZone>

namespace qd::testing {
namespace {

// splitmix64: the same numbers on every platform and library version.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  // Unsigned arithmetic wraps around on overflow, which the mixing relies on.
  uint64_t next() {
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  // Gives 0 to n - 1. With n of zero or less it gives 0 and draws nothing, so the stream stays
  // where it was.
  int below(int n) { return n <= 0 ? 0 : static_cast<int>(next() % static_cast<uint64_t>(n)); }
  // Draws one number whatever the percentage: 30 is true for 0 to 29, 0 for none and 100 for all.
  bool chance(int percent) { return below(100) < percent; }

 private:
  uint64_t state_;
};

// Index 7 of kind "doc" with seed 1 gives "doc000007s1". The padding keeps text order equal to
// creation order for indexes below a million.
QString uidFor(const char* kind, int index, uint64_t seed) {
  return QStringLiteral("%1%2s%3").arg(QLatin1String(kind)).arg(index, 6, 10, QLatin1Char('0')).arg(seed);
}

// Inserts without saving and draws one number a record, so a different count also shifts what is
// drawn later from the same stream.
QStringList makeRecords(ObjectContext& context, const QString& entity, const char* kind, const char* title,
                        int count, uint64_t seed, Random& random) {
  QStringList uids;
  for (int i = 0; i < count; ++i) {
    RecordPtr record = context.insertNewObject(entity);
    const QString uid = uidFor(kind, i, seed);
    record->setValue(QStringLiteral("uid"), Value(uid));
    record->setValue(QStringLiteral("title"), Value(QStringLiteral("%1 %2").arg(QLatin1String(title)).arg(i + 1)));
    if (random.chance(10)) record->setValue(QStringLiteral("archived"), Value(true));
    uids << uid;
  }
  return uids;
}

const char* const kContactTitles[] = {"Firma Müller GmbH", "Acme Corp", "Bäckerei Schön", "Office Depot",
                                      "Stadtwerke Köln", "Zeta Acme", "Firma Özdemir", "Rent-a-Car",
                                      "Hausverwaltung Groß", "Telekom", "#x Versand", "Müller & Söhne"};
const char* const kCategoryTitles[] = {"Fuel", "Reisekosten", "Büromaterial", "Miete",
                                       "Bewirtung", "Software", "Porto", "Versicherung"};
const char* const kTagTitles[] = {"Rent", "Miete", "2024 Q1", "Steuer", "Tagung", "Öl", "rental", "Projekt Ä"};
const char* const kWords[] = {"Rechnung", "Invoice", "Miete", "rent", "Gebühr", "Tankstelle", "Büro", "Straße",
                              "Müller", "café", "Zahlung", "Quittung", "12,50", "100", "abc", "Kaffee", "Office",
                              "MÜLLER", "fuel", "Rentner", "0", "2024"};
const char* const kCurrencies[] = {"USD", "CHF", "GBP"};
// In cents, used with exponent -2: 1250 becomes 12.50 and 202400 becomes 2024.00, figures that
// also occur as texts in kWords.
const int64_t kRoundCents[] = {1000, 1250, 5000, 10000, 100050, 202400};

template <size_t N>
QString pick(const char* const (&list)[N], Random& random) {
  // N comes from the array itself, so a list can grow or shrink without a length to adjust.
  return QString::fromUtf8(list[random.below(N)]);
}

QString words(Random& random, int count) {
  QStringList chosen;
  for (int i = 0; i < count; ++i) chosen << pick(kWords, random);
  return chosen.join(QLatin1Char(' '));
}

// The i-th title of a list, numbered once the list is used up.
template <size_t N>
QString nthTitle(const char* const (&list)[N], int i) {
  // Past the end the list starts again with a number: with the eight category titles, i = 8 gives
  // "Fuel 2".
  const QString title = QString::fromUtf8(list[i % N]);
  return i < static_cast<int>(N) ? title : QStringLiteral("%1 %2").arg(title).arg(i / N + 1);
}

// Titles from the list; a few records deleted.
template <size_t N>
void varyRecords(ObjectContext& context, const QString& entity, const QStringList& uids,
                 const char* const (&titles)[N], Random& random) {
  for (int i = 0; i < uids.size(); ++i) {
    // The records are not saved yet, so this fetch depends on finding the context's pending
    // inserts. A record that isn't found is skipped without a draw.
    auto found = qyFetch(context, entity, Predicate::compare(QStringLiteral("uid"), ComparisonOperator::Equal, uids[i]));
    if (!found || found->empty()) continue;
    found->front()->setValue(QStringLiteral("title"), Value(nthTitle(titles, i)));
    if (random.chance(8)) found->front()->setValue(QStringLiteral("deleted_"), Value(true));
  }
}

// Texts, a foreign currency with its amount, round figures that searches name.
void varyDocument(Record& document, Random& random) {
  // Writes over values the document already has; what no draw selects keeps its basic value.
  auto set = [&](const char* key, const Value& value) { document.setValue(QLatin1String(key), value); };
  set("title", Value(words(random, 2)));
  if (random.chance(70)) set("content", Value(words(random, 4 + random.below(3))));
  if (random.chance(30)) set("notes", Value(words(random, 2)));
  if (random.chance(20)) set("name", Value(words(random, 1) + QStringLiteral(" %1").arg(random.below(3000))));
  if (random.chance(20)) set("gross", Value(Decimal::fromParts(kRoundCents[random.below(6)], -2)));
  // Comes after the round figures, so an unset gross wins when both are drawn.
  if (random.chance(5)) set("gross", Value());
  // Code and amount are set together, so a foreign currency comes with an amount, from 1.00 to
  // 3000.99.
  if (random.chance(20)) {
    set("currencyCode", Value(pick(kCurrencies, random)));
    set("amount", Value(Decimal::fromParts(100 + random.below(300000), -2)));
  }
}

// A uid chosen twice ends up as one key, since the choice becomes the keys of an object.
QByteArray tagsJson(const QStringList& chosen) {
  ValueObject flags;
  for (const QString& uid : chosen) flags.emplace(uid, Value(true));
  return stableJSONBytes(Value(std::move(flags)));
}

// The asset URL of the i-th document's file: stored when the options make files.
QString assetFor(const Record& document, int i, const LibraryGeneratorOptions& options) {
  // Falls back to the made-up URL both when no file data is asked for and when storing gives
  // nothing.
  const QString name = QStringLiteral("doc%1.pdf").arg(i);
  if (options.fileData) {
    if (std::optional<QString> stored =
            documentServices()->storeAsset(options.fileData(document), name, QStringLiteral("application/pdf")))
      return *stored;
  }
  return QStringLiteral("asset:///") + name;
}

}  // namespace

GeneratedLibrary generateLibrary(ObjectContext& context, const LibraryGeneratorOptions& options) {
  Random random(options.seed);
  // Collects the uids as records are made; the document loop picks from these lists instead of
  // fetching.
  GeneratedLibrary made;
  auto settings = SettingsSchema::qySingletonWithMoc(context);
  for (const char* key : {"sShowPayment", "sShowContact", "sShowCategory", "sShowTag"})
    settings->setValue(QLatin1String(key), Value(true));
  made.contactUids = makeRecords(context, ContactSchema::kEntityName, "contact", "Contact", options.contacts,
                                 options.seed, random);
  made.categoryUids = makeRecords(context, CategorySchema::kEntityName, "category", "Category",
                                  options.categories, options.seed, random);
  made.tagUids = makeRecords(context, TagSchema::kEntityName, "tag", "Tag", options.tags, options.seed, random);
  // A stream of its own, so that the other values stay as they were without variation.
  Random variation(options.seed ^ 0x5eedULL);
  if (options.varied) {
    varyRecords(context, ContactSchema::kEntityName, made.contactUids, kContactTitles, variation);
    varyRecords(context, CategorySchema::kEntityName, made.categoryUids, kCategoryTitles, variation);
    varyRecords(context, TagSchema::kEntityName, made.tagUids, kTagTitles, variation);
    RecordPtr untitled = context.insertNewObject(CategorySchema::kEntityName);
    // Takes the index after the last one makeRecords used, so the uid is new. Its place in
    // categoryUids lets documents pick it.
    untitled->setValue(QStringLiteral("uid"), Value(uidFor("category", options.categories, options.seed)));
    untitled->setValue(QStringLiteral("title"), Value(QString()));
    made.categoryUids << uidFor("category", options.categories, options.seed);
  }

  // Both ends count: lastYear 2024 with 3 years gives 2022 to 2024.
  const int firstYear = options.lastYear - options.years + 1;
  const QDateTime importBase = dateWithYear(options.lastYear, 12, 1);
  for (int i = 0; i < options.documents; ++i) {
    RecordPtr document = context.insertNewObject(DocumentSchema::kEntityName);
    auto set = [&](const char* key, const Value& value) { document->setValue(QLatin1String(key), value); };
    set("uid", Value(uidFor("doc", i, options.seed)));
    set("title", Value(QStringLiteral("Document %1").arg(i + 1)));
    // Ten import groups, one a day; a document is created at its group's time.
    const QDateTime imported = importBase.addSecs(3600LL * 24 * random.below(10) + 36000);
    set("importGroupDate", Value(imported));
    set("dateCreated", Value(imported.addSecs(random.below(600))));
    set("dateUpdated", Value(imported.addSecs(600)));
    // Kept for later, since an undated document can't have a payment date. Days stop at 28 so that
    // the date exists in any month.
    const bool undated = random.chance(3);
    if (!undated) {
      set("date", Value(dateWithYear(firstYear + random.below(options.years), 1 + random.below(12),
                                     1 + random.below(28))));
    } else if (random.chance(30)) {
      set("busy", Value(true));
    }
    // The empty check comes first: without contacts nothing is drawn, and below() is not asked to
    // index an empty list.
    if (!made.contactUids.isEmpty() && !random.chance(10))
      set("contact", Value(made.contactUids[random.below(made.contactUids.size())]));
    if (!made.categoryUids.isEmpty() && !random.chance(15))
      set("category", Value(made.categoryUids[random.below(made.categoryUids.size())]));
    QStringList chosen;
    // Picks up to three tags, and the same one may come up twice.
    for (int t = random.below(4); t > 0 && !made.tagUids.isEmpty(); --t)
      chosen << made.tagUids[random.below(made.tagUids.size())];
    // Untagged documents come in two forms, about half with an empty object and the rest with
    // tagsJson unset.
    if (!chosen.isEmpty() || random.chance(50)) set("tagsJson", Value(tagsJson(chosen)));
    set("credit", Value(random.chance(30)));
    // Gross runs from 1.00 to 5000.99. The tax is the 19 percent contained in it, cut to whole
    // cents: 11900 gives 1900.
    const int64_t cents = 100 + random.below(500000);
    set("gross", Value(Decimal::fromParts(cents, -2)));
    set("tax", Value(Decimal::fromParts(cents * 19 / 119, -2)));
    set("currencyCode", Value(QStringLiteral("EUR")));
    if (random.chance(70)) set("confirmed", Value(true));
    if (random.chance(10)) set("star", Value(true));
    // The draw comes before the undated check, so it happens for undated documents too. The date
    // is read back from the document and must be set by now.
    if (random.chance(40) && !undated) set("paymentDate", Value(dateByAddingDays(document->primitiveValue(QStringLiteral("date")).toDate(), 14)));
    // Drawn here but used after the variation, so that fileData gets the document with its final
    // values.
    const bool hasFile = random.chance(85);
    if (random.chance(5)) set("archived", Value(true));
    if (random.chance(2)) set("deleted_", Value(true));
    if (options.varied) varyDocument(*document, variation);
    if (hasFile) set("asset", Value(assetFor(*document, i, options)));
    made.documents.push_back(document->objectId());
  }
  qySaveAndHandleError(context);
  return made;
}

}  // namespace qd::testing
