#include "sync/local_change_collector.h"

#include "foundation/interface_notifications.h"
#include "foundation/logger.h"
#include "foundation/json.h"
#include "model/base_schema.h"
#include "model/document_schema.h"
#include "model/record_filters.h"
#include "model/settings_schema.h"
#include "platform/kit/notification_center.h"
#include "sync/change_record.h"
#include "sync/sync_history.h"

#include <QHash>
#include <QTimeZone>

#include <unordered_set>

namespace qd {
namespace {

// Which views a changed attribute concerns.
enum ViewFlag : unsigned { kTree = 1, kView = 2, kBadge = 4, kDocumentCount = 8, kTableCell = 16, kPdfView = 32 };

// By entity name, then attribute: looked up in two steps, with no "Entity.attribute" text made
// per changed key (a sync run reports thousands).
using ViewTable = QHash<QString, QHash<QString, unsigned>>;

const ViewTable& viewTable() {
  static const ViewTable table = [] {
    ViewTable made;
    const auto add = [&made](unsigned flag, std::initializer_list<const char*> paths) {
      for (const char* path : paths) {
        const QString text = QString::fromLatin1(path);
        const qsizetype dot = text.indexOf(QLatin1Char('.'));
        made[text.left(dot)][text.mid(dot + 1)] |= flag;
      }
    };
    add(kTree, {"DocumentSchema.date", "DocumentSchema.paymentDate", "DocumentSchema.archived",
                "DocumentSchema.deleted_", "ContactSchema.title", "ContactSchema.archived", "ContactSchema.deleted_",
                "CategorySchema.title", "CategorySchema.archived", "CategorySchema.deleted_", "TagSchema.title",
                "TagSchema.archived", "TagSchema.deleted_", "DocumentTypeSchema.title", "DocumentTypeSchema.archived",
                "DocumentTypeSchema.deleted_", "SettingsSchema.sImportDateRecent", "LocalSchema.lShowArchived"});
    add(kView, {"DocumentSchema.doctype", "DocumentSchema.archived", "DocumentSchema.deleted_",
                "ContactSchema.deleted_", "CategorySchema.deleted_", "TagSchema.deleted_"});
    add(kBadge, {"DocumentSchema.confirmed", "DocumentSchema.star", "DocumentSchema.asset",
                 "DocumentSchema.archived", "DocumentSchema.deleted_"});
    add(kDocumentCount, {"DocumentSchema.archived", "DocumentSchema.deleted_"});
    add(kTableCell, {"DocumentSchema.paymentDate", "DocumentSchema.currencyCode", "DocumentSchema.confirmed",
                     "DocumentSchema.star", "DocumentSchema.statusCode"});
    add(kPdfView, {"DocumentSchema.date", "DocumentSchema.gross", "DocumentSchema.tax", "DocumentSchema.iban",
                   "DocumentSchema.title", "DocumentSchema.content"});
    return made;
  }();
  return table;
}

unsigned viewFlags(const QString& entityName, const QString& attribute) {
  unsigned flags = 0;
  const ViewTable& table = viewTable();
  if (const auto entity = table.constFind(entityName); entity != table.cend()) flags = entity->value(attribute);
  // Every shared setting shapes the view.
  if (entityName == SettingsSchema::kEntityName && attribute.startsWith(QLatin1Char('s'))) flags |= kView;
  return flags;
}

// `cells` holds the ids in collected.tableCells, for a report of thousands of records to look
// them up rather than search the list for each.
void noteViews(CollectedChanges& collected, std::unordered_set<ObjectId>& cells, const Record& record,
               const QString& attribute) {
  const unsigned flags = viewFlags(record.entityName(), attribute);
  if (flags == 0) return;
  if (flags & kTree) collected.tree = true;
  if (flags & kView) collected.view = true;
  if (flags & kBadge) collected.badge = true;
  if (flags & kDocumentCount) {
    collected.documentCount = true;
    if (!record.isInserted()) collected.documentCountChange.reset();
  }
  if (flags & kPdfView) collected.pdfView = true;
  if ((flags & kTableCell) && cells.insert(record.objectId()).second) collected.tableCells.push_back(record.objectId());
}

std::optional<QString> textOf(const Value& value) {
  if (!value.isString()) return std::nullopt;
  return value.toString();
}

// The duplicate cache follows a document's files: a changed asset URL moves its entry, and
// marking a document deleted releases both of its files' entries.
void tellDuplicateCache(AssetKeyObserver& cache, const BaseSchema& record, const QString& attribute,
                        const Value& current, const Value& previous) {
  if (attribute == QLatin1String("asset") || attribute == QLatin1String("assetOriginal")) {
    cache.update(textOf(current), textOf(previous), record.objectId());
  } else if (attribute == QLatin1String("deleted_") && record.entityName() == DocumentSchema::kEntityName) {
    const std::optional<ObjectId> owner =
        current.isBool() && current.toBool() ? std::nullopt : std::optional<ObjectId>(record.objectId());
    cache.set(record.text(QStringLiteral("asset")), owner);
    cache.set(record.text(QStringLiteral("assetOriginal")), owner);
  }
}

// The version a change of the record carries; nothing once the version cannot grow.
std::optional<int64_t> nextVersion(const BaseSchema& record) {
  const int64_t version = syncTime(record);
  if (version >= kMaxChangeVersion) {
    LumoLogger::log().error(QStringLiteral("🕵🏻‍♂️ Version cannot grow, change not written: ") +
                            record.uid());
    return std::nullopt;
  }
  return version + 1;
}

// What the log says of a collected change: the record and the keys it carries, never their
// values. A log file may go with a support request, and values are names, amounts and texts.
QString changeLogLine(const QString& entityName, const QString& uid, int64_t version, const ValueObject& change) {
  static const QStringList kHeaderKeys{QStringLiteral("_id"), QStringLiteral("_type"), QStringLiteral("_v")};
  QStringList keys;
  for (const auto& [key, value] : change)
    if (!kHeaderKeys.contains(key)) keys << key;
  return QStringLiteral("Changed object: %1 %2 v%3 keys %4").arg(entityName, uid).arg(version).arg(keys.join(QLatin1Char(',')));
}

// Every insertion asks for the count; an inserted live document adds one to it.
void noteInsertion(CollectedChanges& collected, const BaseSchema& record) {
  static const Predicate kLive = Predicate::format(kLiveFilter);
  collected.documentCount = true;
  if (collected.documentCountChange && record.entityName() == DocumentSchema::kEntityName && kLive.evaluate(record))
    ++*collected.documentCountChange;
}

void collectDeleted(CollectedChanges& collected, const RecordChange& change, bool remote, const QString& writer) {
  auto* record = dynamic_cast<BaseSchema*>(change.record.get());
  if (!record) return;
  if (record->entityName() == DocumentSchema::kEntityName) {
    collected.documentCount = true;
    collected.documentCountChange.reset();
  }
  if (remote) return;
  const std::optional<int64_t> version = nextVersion(*record);
  if (!version) return;
  collected.changes.push_back(Value(
      deletionChangeRecord(changeKindMapper().toExternal(record->entityName()), record->uid(), *version)));
  setSyncTime(*record, *version);
  SyncHistory history = SyncHistory::of(*record);
  history.set(QStringLiteral("deleted_"), *version, writer);
  history.storeInto(*record);
  // The values the log last carried: an edit made since, not reported, went with the row.
  RemovedRecord removed{record->entityName(), {}};
  for (const AttributeDescription& attribute : record->entity().attributes()) {
    const auto unreported = change.previousValues.find(attribute.name);
    removed.values[attribute.name] =
        unreported != change.previousValues.end() ? unreported->second : record->primitiveValue(attribute.name);
  }
  for (const char* bookkeeping : {"syncTime_", "syncHistory_"})
    removed.values[QString::fromLatin1(bookkeeping)] = record->primitiveValue(QString::fromLatin1(bookkeeping));
  removed.values[QStringLiteral("deleted_")] = Value(true);
  collected.removed.push_back(std::move(removed));
}

void collectChanged(CollectedChanges& collected, std::unordered_set<ObjectId>& cells, const RecordChange& change,
                    bool remote, const CollectorInput& input) {
  auto* record = dynamic_cast<BaseSchema*>(change.record.get());
  if (!record) return;
  if (record->isInserted()) noteInsertion(collected, *record);
  for (const auto& [attribute, previous] : change.previousValues) noteViews(collected, cells, *record, attribute);
  if (remote) return;
  // The shared settings record is made here only from defaults, when the store lacks it
  // before sync delivered it; logged, those defaults would beat the library's own settings
  // on every device. The keys changed on it later are logged as usual.
  if (record->isInserted() && record->entityName() == SettingsSchema::kEntityName) return;

  const std::optional<int64_t> version = nextVersion(*record);
  if (!version) return;
  ValueObject changeRecord =
      changeRecordHeader(changeKindMapper().toExternal(record->entityName()), record->uid(), *version);
  const size_t headerSize = changeRecord.size();
  SyncHistory history = SyncHistory::of(*record);
  for (const auto& [attribute, previous] : change.previousValues) {
    Value current = record->primitiveValue(attribute);
    // The file carries whole seconds; this device keeps what every other one reads.
    if (attribute == QLatin1String("dateCreated") && current.isDate() && current.toDate().time().msec() != 0) {
      current = Value(QDateTime::fromSecsSinceEpoch(current.toDate().toSecsSinceEpoch(), QTimeZone::utc()));
      record->setSilentPrimitiveValue(attribute, current);
    }
    if (input.duplicateCache)
      tellDuplicateCache(*input.duplicateCache, *record, attribute, current, previous);
    addChangedAttribute(changeRecord, history, attribute, current, previous, *version, input.writer);
  }
  if (changeRecord.size() <= headerSize) return;  // only bookkeeping changed

  record->setSilentPrimitiveValue(QStringLiteral("dateUpdated"), Value(input.now));
  setSyncTime(*record, *version);
  history.storeInto(*record);
  LumoLogger::log().info(changeLogLine(record->entityName(), record->uid(), *version, changeRecord));
  collected.changes.push_back(Value(std::move(changeRecord)));
}

}  // namespace

CollectedChanges collectChanges(const ChangeNotification& report, const CollectorInput& input) {
  CollectedChanges collected;
  std::unordered_set<ObjectId> cells;
  const bool remote = report.fromSync;
  for (const RecordChange& change : report.deleted) collectDeleted(collected, change, remote, input.writer);
  for (const std::vector<RecordChange>* set : {&report.updated, &report.inserted}) {
    for (const RecordChange& change : *set) collectChanged(collected, cells, change, remote, input);
  }
  return collected;
}

void postInterfaceUpdates(const CollectedChanges& collected) {
  NotificationCenter& center = NotificationCenter::defaultCenter();
  if (collected.tree) center.post(kShouldUpdateTreeNotification);
  if (collected.badge) center.post(kShouldUpdateBadgeNotification);
  if (collected.pdfView) center.post(kShouldUpdatePDFViewNotification);
  for (const ObjectId& id : collected.tableCells) {
    center.post(kShouldUpdateTableCellNotification, nullptr,
                ValueObject{{QStringLiteral("entity"), Value(static_cast<int64_t>(id.entity))},
                            {QStringLiteral("row"), Value(id.row)}});
  }
  if (collected.documentCount) {
    ValueObject change;
    if (collected.documentCountChange) change[QStringLiteral("inserted")] = Value(*collected.documentCountChange);
    center.post(kShouldCheckDocumentCountNotification, nullptr, change);
  }
  if (collected.view) center.post(kShouldUpdateViewNotification);
}

}  // namespace qd
