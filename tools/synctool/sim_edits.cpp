/*
 * Turns random numbers into changes to one device's records. makeRandomEdit wraps device and
 * generator in an EditScope, tries the extra edits the device allows, and otherwise draws an entry
 * from a weighted table. Edits choose their targets among the records the device's own store holds
 * at that moment, so one that finds no target changes nothing but has still used up random
 * numbers. Since the draws share one generator, adding or removing a draw shifts what follows it
 * in a seeded run.
 */
#include "sim_edits.h"

#include "foundation/tax_rate.h"
#include "foundation/uid.h"
#include "model/document_schema.h"
#include "model/document_tags.h"
#include "model/record_lookup.h"
#include "model/schema_classes.h"
#include "model/settings_schema.h"
#include "model/tax_details.h"
#include "platform/kit/dates.h"
#include "platform/store/context_operations.h"

#include <QSet>

#include <array>
#include <functional>
#include <vector>

namespace qd::synctool {
namespace {

struct EditScope {
  SimDevice& device;
  SimRandom& random;

  ObjectContext& moc() { return device.moc(); }
  // n must be above zero, as a remainder by zero is undefined; anyRecord checks for an empty list
  // before it calls this.
  size_t below(size_t n) { return static_cast<size_t>(random() % n); }
  // The remainder is 0 to 99, so chance(40) holds for 0 to 39.
  bool chance(int percent) { return static_cast<int>(random() % 100) < percent; }
  template <class T, size_t N>
  const T& pick(const std::array<T, N>& items) {
    return items[below(N)];
  }

  // The records of an entity; tombstones only when asked for.
  std::vector<BaseSchemaPtr> records(const QString& entityName, bool withDeleted = false) {
    // A failed fetch counts as no records, which callers treat like an empty store.
    std::vector<BaseSchemaPtr> found;
    for (const RecordPtr& record :
         qyFetch(moc(), entityName, std::nullopt).value_or(std::vector<RecordPtr>{})) {
      auto base = std::dynamic_pointer_cast<BaseSchema>(record);
      if (base && (withDeleted || !base->qyIsDeleted())) found.push_back(base);
    }
    return found;
  }
  BaseSchemaPtr anyRecord(const QString& entityName, bool withDeleted = false) {
    const std::vector<BaseSchemaPtr> found = records(entityName, withDeleted);
    return found.empty() ? nullptr : found[below(found.size())];
  }
  std::shared_ptr<DocumentSchema> anyDocument() {
    return std::dynamic_pointer_cast<DocumentSchema>(anyRecord(DocumentSchema::kEntityName));
  }

  QString word() {
    static const std::array<const char*, 10> words = {"Rent", "Office", "Fuel",  "Hotel", "Invoice",
                                                      "Café", "Phone",  "Train", "Power", "Lunch"};
    // One of the words is not ASCII, so the bytes are read as UTF-8, and such text goes through
    // the sync too.
    return QString::fromUtf8(pick(words)) + QLatin1Char(' ') + QString::number(below(1000));
  }
  // Gives -1000.00 to 18999.99: a draw of 112345 becomes 12345, that is 123.45. The cast comes
  // before the subtraction because the unsigned draw would wrap below zero.
  Decimal amount() { return Decimal::fromParts(static_cast<__int128>(below(2000000)) - 100000, -2); }
  QDateTime day() {
    // Builds the date as a number, year, month, day: month draw 1 and day draw 13 give 20250000 +
    // 200 + 1 + 13 = 20250214. Days end at 28 so that the date exists in each month.
    return dateFromDays(20250000 + static_cast<int>(1 + below(12)) * 100 + 1 + static_cast<int>(below(28)));
  }
};

const QString kTitle = QStringLiteral("title");

// entityName must name an entity whose class derives from BaseSchema, since the result of the cast
// is used without a check.
void newRecord(EditScope& scope, const QString& entityName) {
  auto record = std::dynamic_pointer_cast<BaseSchema>(scope.moc().insertNewObject(entityName));
  record->setValue(QStringLiteral("uid"), Value(simulatedUid(scope.random)));
  record->setValue(kTitle, Value(scope.word()));
}

void newDocument(EditScope& scope) {
  auto document =
      std::dynamic_pointer_cast<DocumentSchema>(scope.moc().insertNewObject(DocumentSchema::kEntityName));
  document->setValue(QStringLiteral("uid"), Value(simulatedUid(scope.random)));
  document->setValue(kTitle, Value(scope.word()));
  document->setQyGross(scope.amount());
  document->setValue(QStringLiteral("date"), Value(scope.day()));
  // The link is the contact's uid, not a pointer, so it stays in the document when the contact is
  // later deleted here or on another device.
  if (auto contact = scope.anyRecord(ContactSchema::kEntityName))
    document->setValue(QStringLiteral("contact"), Value(contact->uid()));
  if (auto tag = scope.anyRecord(TagSchema::kEntityName)) qySetTag(*document, tag->uid(), true);
  // The uid in the bytes makes each file's content its own, so a file stored under another asset's
  // number shows up when checksums are compared. If storing fails, the document simply has no
  // asset.
  if (scope.chance(40)) {
    const QByteArray data = "%PDF-1.4 simulated " + simulatedUid(scope.random).toLatin1();
    if (auto url = scope.device.storeAsset(data, QStringLiteral("Scan %1.pdf").arg(scope.below(100)),
                                           QStringLiteral("application/pdf")))
      document->setQyAsset(*url);
  }
}

void setText(EditScope& scope) {
  static const std::array<const char*, 4> kinds = {"DocumentSchema", "ContactSchema", "CategorySchema",
                                                   "TagSchema"};
  BaseSchemaPtr record = scope.anyRecord(QString::fromLatin1(scope.pick(kinds)));
  if (!record) return;
  static const std::array<const char*, 3> keys = {"title", "notes", "name"};
  QString key = QString::fromLatin1(scope.pick(keys));
  if (record->entityName() == DocumentSchema::kEntityName && scope.chance(30))
    key = QStringLiteral("reference");
  // One time in ten an empty value is written, so that clearing a field is synced as well as
  // filling it.
  record->setValue(key, scope.chance(10) ? Value() : Value(scope.word()));
}

void setFlag(EditScope& scope) {
  if (auto document = scope.anyDocument()) {
    static const std::array<const char*, 3> keys = {"star", "confirmed", "credit"};
    document->setValue(QString::fromLatin1(scope.pick(keys)), Value(scope.chance(50)));
  }
}

void setDate(EditScope& scope) {
  if (auto document = scope.anyDocument()) {
    const bool payment = scope.chance(50);
    // Only paymentDate is ever emptied, in one of five cases; date always gets a day.
    document->setValue(payment ? QStringLiteral("paymentDate") : QStringLiteral("date"),
                       payment && scope.chance(20) ? Value() : Value(scope.day()));
  }
}

void setAmount(EditScope& scope) {
  if (auto document = scope.anyDocument())
    document->setQyGross(scope.chance(5) ? std::nullopt : std::optional<Decimal>(scope.amount()));
}

void setTag(EditScope& scope) {
  auto document = scope.anyDocument();
  auto tag = scope.anyRecord(TagSchema::kEntityName);
  // Taking a tag away may hit one the document never had.
  if (document && tag) qySetTag(*document, tag->uid(), scope.chance(60));
}

void setTaxLine(EditScope& scope) {
  static const std::array<double, 3> rates = {19, 7, 5.5};
  if (auto document = scope.anyDocument())
    qySetTaxDetailWithPercent(*document, scope.pick(rates),
                              scope.chance(25) ? std::nullopt : std::optional<Decimal>(scope.amount()));
}

void setRelation(EditScope& scope) {
  auto document = scope.anyDocument();
  const bool contact = scope.chance(50);
  auto target = scope.anyRecord(contact ? ContactSchema::kEntityName : CategorySchema::kEntityName);
  if (document && target)
    document->setValue(contact ? QStringLiteral("contact") : QStringLiteral("category"),
                       Value(target->uid()));
}

// Devices share this one record under a fixed uid, so concurrent edits meet here far more often
// than in documents.
void setSettings(EditScope& scope) {
  auto settings = std::dynamic_pointer_cast<SettingsSchema>(
      fetchRecord<SettingsSchema>(QString(SettingsSchema::kSharedUid), &scope.moc()));
  if (!settings) return;  // not synced yet: the record comes from the package
  switch (scope.below(5)) {
    case 0: {
      static const std::array<const char*, 3> codes = {"EUR", "USD", "CHF"};
      settings->setValue(QStringLiteral("sCurrency"), Value(QString::fromLatin1(scope.pick(codes))));
      break;
    }
    case 1:
      settings->setValue(scope.chance(50) ? QStringLiteral("sShowNotes") : QStringLiteral("sShowTax"),
                         Value(scope.chance(50)));
      break;
    case 2:
      settings->setValue(QStringLiteral("sTemplateReference"), Value(scope.word()));
      break;
    case 3:
      settings->setValue(QStringLiteral("sFinancialYearDay"),
                         Value(static_cast<int64_t>(1 + scope.below(28))));
      break;
    default: {
      static const std::array<double, 4> rates = {19, 7, 16, 2.5};
      // The map is copied, changed by one rate and set as a whole. Erasing a rate that is not in
      // it does nothing, so such an edit sets an equal map again.
      TaxRateMap map = settings->qyTaxRates();
      const double rate = scope.pick(rates);
      if (scope.chance(60))
        map[taxRateKey(rate)] = TaxRate{rate};
      else
        map.erase(taxRateKey(rate));
      settings->setQyTaxRates(map);
    }
  }
}

void archive(EditScope& scope) {
  static const std::array<const char*, 3> kinds = {"DocumentSchema", "ContactSchema", "TagSchema"};
  if (BaseSchemaPtr record = scope.anyRecord(QString::fromLatin1(scope.pick(kinds))))
    record->setValue(QStringLiteral("archived"), Value(!record->isArchived()));
}

void remove(EditScope& scope) {
  // DocumentSchema stands twice in the list so that it is drawn half of the time.
  static const std::array<const char*, 4> kinds = {"DocumentSchema", "DocumentSchema", "ContactSchema",
                                                   "CategorySchema"};
  // In one of five cases tombstones are candidates too, and flipping the mark of one brings the
  // record back.
  if (BaseSchemaPtr record = scope.anyRecord(QString::fromLatin1(scope.pick(kinds)), scope.chance(20)))
    record->setQyIsDeleted(!record->qyIsDeleted());
}

void replaceFile(EditScope& scope) {
  if (auto document = scope.anyDocument()) {
    const QByteArray data = "%PDF-1.4 replaced " + simulatedUid(scope.random).toLatin1();
    if (auto url =
            scope.device.storeAsset(data, QStringLiteral("Replaced.pdf"), QStringLiteral("application/pdf")))
      document->setQyAsset(*url);
  }
}

// Removed from the store outright, not marked deleted: the device keeps a tombstone.
void removeRow(EditScope& scope) {
  static const std::array<const char*, 4> kinds = {"DocumentSchema", "ContactSchema", "CategorySchema",
                                                   "TagSchema"};
  if (BaseSchemaPtr record = scope.anyRecord(QString::fromLatin1(scope.pick(kinds)), scope.chance(30)))
    scope.moc().deleteObject(record);
}

// An import's busy phase, seen by the other devices until a later step finishes it.
void startImport(EditScope& scope) {
  newDocument(scope);
  // newDocument returns nothing, so the new document is found as one not saved yet. A document
  // that an earlier edit of the same step inserted is also unsaved and becomes part of the import.
  const std::vector<BaseSchemaPtr> made = scope.records(DocumentSchema::kEntityName);
  for (const BaseSchemaPtr& document : made) {
    if (!document->isInserted()) continue;
    // Noted before the flag is set: open hands these notes to resetUnfinishedImports, and a busy
    // document without a note would not be known as this device's own.
    scope.device.unfinishedImports().add(document->uid());
    document->setValue(QStringLiteral("busy"), Value(true));
  }
}

void finishImport(EditScope& scope) {
  // The busy flag travels like other values, so the store may hold documents that other devices
  // are importing; the noted uids keep this device from finishing those. One call finishes at most
  // one document.
  const QSet<QString> own = scope.device.unfinishedImports().uids();
  for (const BaseSchemaPtr& document : scope.records(DocumentSchema::kEntityName)) {
    if (document->flag(QStringLiteral("busy")) && own.contains(document->uid())) {
      document->setValue(QStringLiteral("busy"), Value(false));
      return;
    }
  }
}

struct WeightedEdit {
  int weight;
  std::function<void(EditScope&)> edit;
};

// The weights are shares, not percentages: they add up to 82, so newDocument comes up 12 times in
// 82. The total is summed at each draw, so an entry can change without adjusting the others.
const std::vector<WeightedEdit>& edits() {
  static const std::vector<WeightedEdit> table = {
      {12, newDocument},
      {3, [](EditScope& s) { newRecord(s, ContactSchema::kEntityName); }},
      {2, [](EditScope& s) { newRecord(s, CategorySchema::kEntityName); }},
      {3, [](EditScope& s) { newRecord(s, TagSchema::kEntityName); }},
      {10, setText},
      {6, setFlag},
      {6, setDate},
      {8, setAmount},
      {6, setTag},
      {5, setTaxLine},
      {4, setRelation},
      {6, setSettings},
      {4, archive},
      {4, remove},
      {3, replaceFile},
  };
  return table;
}

}  // namespace

QString simulatedUid(SimRandom& random) {
  QByteArray bytes(16, Qt::Uninitialized);
  // Takes the low eight bits of a separate draw for each of the 16 bytes, so one uid uses 16
  // draws.
  for (char& byte : bytes) byte = static_cast<char>(random() & 0xff);
  return base32Encode(bytes);
}

void makeRandomEdit(SimDevice& device, SimRandom& random) {
  EditScope scope{device, random};
  const ExtraEdits& extra = device.extraEdits();
  // The switch is tested before the draw, so a device without extra edits uses no random numbers
  // here.
  if (extra.removals && scope.chance(3)) return removeRow(scope);
  if (extra.imports && scope.chance(8)) return scope.chance(50) ? startImport(scope) : finishImport(scope);
  int total = 0;
  for (const WeightedEdit& edit : edits()) total += edit.weight;
  // Walks the table, taking off each weight passed: a draw of 13 is not below 12, becomes 1, and 1
  // is below 3, so the second entry runs. As the draw is below the total, the loop always finds an
  // entry.
  int draw = static_cast<int>(random() % static_cast<uint64_t>(total));
  for (const WeightedEdit& edit : edits()) {
    if (draw < edit.weight) return edit.edit(scope);
    draw -= edit.weight;
  }
}

}  // namespace qd::synctool
