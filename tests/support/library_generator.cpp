#include "library_generator.h"

#include "foundation/json.h"
#include "model/document_schema.h"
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
  uint64_t next() {
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  int below(int n) { return n <= 0 ? 0 : static_cast<int>(next() % static_cast<uint64_t>(n)); }
  bool chance(int percent) { return below(100) < percent; }

 private:
  uint64_t state_;
};

QString uidFor(const char* kind, int index, uint64_t seed) {
  return QStringLiteral("%1%2s%3").arg(QLatin1String(kind)).arg(index, 6, 10, QLatin1Char('0')).arg(seed);
}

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

QByteArray tagsJson(const QStringList& chosen) {
  ValueObject flags;
  for (const QString& uid : chosen) flags.emplace(uid, Value(true));
  return stableJSONBytes(Value(std::move(flags)));
}

}  // namespace

GeneratedLibrary generateLibrary(ObjectContext& context, const LibraryGeneratorOptions& options) {
  Random random(options.seed);
  GeneratedLibrary made;
  auto settings = SettingsSchema::qySingletonWithMoc(context);
  for (const char* key : {"sShowPayment", "sShowContact", "sShowCategory", "sShowTag"})
    settings->setValue(QLatin1String(key), Value(true));
  made.contactUids = makeRecords(context, ContactSchema::kEntityName, "contact", "Contact", options.contacts,
                                 options.seed, random);
  made.categoryUids = makeRecords(context, CategorySchema::kEntityName, "category", "Category",
                                  options.categories, options.seed, random);
  made.tagUids = makeRecords(context, TagSchema::kEntityName, "tag", "Tag", options.tags, options.seed, random);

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
    const bool undated = random.chance(3);
    if (!undated) {
      set("date", Value(dateWithYear(firstYear + random.below(options.years), 1 + random.below(12),
                                     1 + random.below(28))));
    } else if (random.chance(30)) {
      set("busy", Value(true));
    }
    if (!made.contactUids.isEmpty() && !random.chance(10))
      set("contact", Value(made.contactUids[random.below(made.contactUids.size())]));
    if (!made.categoryUids.isEmpty() && !random.chance(15))
      set("category", Value(made.categoryUids[random.below(made.categoryUids.size())]));
    QStringList chosen;
    for (int t = random.below(4); t > 0 && !made.tagUids.isEmpty(); --t)
      chosen << made.tagUids[random.below(made.tagUids.size())];
    if (!chosen.isEmpty() || random.chance(50)) set("tagsJson", Value(tagsJson(chosen)));
    set("credit", Value(random.chance(30)));
    const int64_t cents = 100 + random.below(500000);
    set("gross", Value(Decimal::fromParts(cents, -2)));
    set("tax", Value(Decimal::fromParts(cents * 19 / 119, -2)));
    set("currencyCode", Value(QStringLiteral("EUR")));
    if (random.chance(70)) set("confirmed", Value(true));
    if (random.chance(10)) set("star", Value(true));
    if (random.chance(40) && !undated) set("paymentDate", Value(dateByAddingDays(document->primitiveValue(QStringLiteral("date")).toDate(), 14)));
    if (random.chance(85)) set("asset", Value(QStringLiteral("asset:///doc%1.pdf").arg(i)));
    if (random.chance(5)) set("archived", Value(true));
    if (random.chance(2)) set("deleted_", Value(true));
    made.documents.push_back(document->objectId());
  }
  qySaveAndHandleError(context);
  return made;
}

}  // namespace qd::testing
