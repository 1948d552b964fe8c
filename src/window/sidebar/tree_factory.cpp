/*
 * Builds the sidebar's top-level list and supplies its counts. generateContent makes the fixed
 * nodes, the journal and the record groups, with predicates that find the documents behind a node.
 * updateBadgeCounts, meant to run off the main thread, then counts into counts_, and updateBadges
 * writes those numbers onto the nodes. mutex_ guards nodes_ and counts_, which these steps share;
 * it is not held while the store is read.
 */
#include "window/sidebar/tree_factory.h"

#include "foundation/logger.h"
#include "foundation/main_thread.h"
#include "library/vx_ledra_library.h"
#include "model/document_schema.h"
#include "model/schema_classes.h"
#include "platform/kit/dates.h"
#include "platform/store/context_operations.h"
#include "uikit/localize.h"
#include "window/sidebar/badge_counter.h"
#include "window/sidebar/date_range_predicates.h"
#include "window/sidebar/journal_nodes.h"
#include "window/sidebar/sidebar_predicates.h"

namespace qd {
namespace {

// The badge reuses the node's own predicate, so its number counts the documents the node lists.
// Without a badge predicate updateBadges sets no badge.
TreeObjectPtr filterNode(TreeNodeKind kind, const QString& titleKey, const QString& image, const QString& uid,
                         const Predicate& predicate, bool badge, std::vector<SortDescriptor> sorting) {
  TreeObjectPtr node = TreeObject::make(kind, localize(titleKey));
  node->setImageName(image);
  node->setUid(uid);
  node->setPredicate(predicate);
  if (badge) node->setBadgePredicate(predicate);
  node->setSorting(std::move(sorting));
  return node;
}

// Describes one record group as data, so that recordGroupNode can build contacts, categories and
// tags with the same code. The three unassigned fields shape the extra last child for documents
// without such a record.
struct RecordGroup {
  QString titleKey;
  QString uid;
  QString entity;
  TreeNodeKind kind;
  QString image;
  QString recordFormat;  // %@: the record's uid
  DocumentGrouping::Kind grouping;
  QString groupingKey;
  QString unassignedTitleKey;
  QString unassignedUid;
  QString unassignedFormat;
};

const RecordGroup& contactsGroup() {
  static const RecordGroup group{"Contacts", tree_uid::kSenders, "ContactSchema", TreeNodeKind::Contact,
                                 "ProviderTemplate", "contact == %@", DocumentGrouping::Kind::Attribute, "contact", "no-provider", tree_uid::kSendersUnassigned,
                                 "contact == nil"};
  return group;
}
const RecordGroup& categoriesGroup() {
  static const RecordGroup group{"Categories", tree_uid::kCategories, "CategorySchema", TreeNodeKind::Category,
                                 "CategoryTemplate", "category == %@", DocumentGrouping::Kind::Attribute, "category", "no-category",
                                 tree_uid::kCategoryUnassigned, "category == nil"};
  return group;
}
// A document can carry several tags, so membership in a list is tested and the grouping is
// KeyList, where contacts and categories compare a single attribute.
const RecordGroup& tagsGroup() {
  static const RecordGroup group{"Tags", tree_uid::kTags, "TagSchema", TreeNodeKind::Tag, "TagTemplate",
                                 "%@ IN qyTagsUIDList", DocumentGrouping::Kind::KeyList, "tagsJson", "no-tags", tree_uid::kTagsUnassigned,
                                 "qyTagsUIDList.@count == 0"};
  return group;
}

TreeObjectPtr recordGroupNode(ObjectContext& context, const RecordGroup& shape, const SidebarSettings& settings) {
  TreeObjectPtr group = TreeObject::make(TreeNodeKind::Group, localize(shape.titleKey));
  group->setSourceGroup(true);
  group->setUid(shape.uid);
  const Predicate filter = settings.showArchived ? livePredicate() : notDeletedPredicate();
  std::optional<std::vector<RecordPtr>> records = qyFetch(context, shape.entity, [&](FetchRequest& request) {
    request.predicate = filter;
    request.sortDescriptors = byTitle();
    request.valuesOnFirstUse = false;  // every record's title is read
  });
  // A failed fetch counts as no records: the group then holds just the unassigned child.
  for (const RecordPtr& record : records.value_or(std::vector<RecordPtr>{})) {
    auto* named = dynamic_cast<BaseSchema*>(record.get());
    if (!named) continue;
    TreeObjectPtr node = TreeObject::make(shape.kind, named->title());
    node->setImageName(shape.image);
    node->setEditable(true);
    node->setUid(named->uid());
    const Predicate predicate = liveAnd(shape.recordFormat, {Value(named->uid())});
    node->setPredicate(predicate);
    node->setBadgePredicate(unconfirmedBadgePredicate(predicate, settings.showUnconfirmed));
    // Ties the node to its record: updateBadges gives a count to nodes with an id, and nodeRecord
    // in the drop code needs it. The unassigned child has none.
    node->setObjectId(named->objectId());
    node->setGrouping(DocumentGrouping{shape.grouping, shape.groupingKey, Value(named->uid()), {}, {}});
    group->addChild(std::move(node));
  }
  TreeObjectPtr unassigned = TreeObject::make(shape.kind, localize(shape.unassignedTitleKey));
  unassigned->setImageName(shape.image);
  unassigned->setEditable(false);
  unassigned->setUid(shape.unassignedUid);
  const Predicate predicate = liveAnd(shape.unassignedFormat);
  unassigned->setPredicate(predicate);
  unassigned->setBadgePredicate(unconfirmedBadgePredicate(predicate, settings.showUnconfirmed));
  // An empty value in place of a uid makes this the grouping for documents that have no such
  // record.
  unassigned->setGrouping(DocumentGrouping{shape.grouping, shape.groupingKey, Value(), {}, {}});
  group->addChild(std::move(unassigned));
  return group;
}

TreeObjectPtr unconfirmedNode() {
  TreeObjectPtr node = TreeObject::make(TreeNodeKind::Plain, localize(QStringLiteral("Unconfirmed")));
  node->setUid(tree_uid::kInbox);
  node->setImageName(QStringLiteral("UnconfirmedTemplate"));
  node->setPredicate(unconfirmedPredicate());
  node->setBadgePredicate(unconfirmedPredicate());
  node->setSorting(byCreation());
  return node;
}

// The journal key's distinct dates of the live documents, ascending: from the stored column when
// the store holds everything, else read from the records. The column is read and made distinct
// here: a grouping in SQL sorts every row first, which costs several times more.
std::vector<QDateTime> journalDates(ObjectContext& context, const QString& key, bool storedOnly) {
  std::vector<QDateTime> dates;
  const Predicate predicate =
      Predicate::format(QStringLiteral("(deleted_ <> TRUE AND archived <> TRUE) AND %K != nil"), {Value(key)});
  // Unsaved changes are missing from the stored column, so generateContent passes false while
  // there are some. If the stored read fails, the records are read instead.
  if (storedOnly) {
    StoredValuesRequest request(DocumentSchema::kEntityName);
    request.predicate = predicate;
    request.keys = {key};
    std::vector<qint64> instants;
    const bool read = context.visitStoredRows(
        request,
        [&](const StoredRowView& row) {
          if (!row.isNull(0)) instants.push_back(row.integer(0));  // milliseconds since 1970
        },
        nullptr);
    if (read) {
      // unique drops only neighbours that are equal, so the sort has to come first: 5, 3, 5
      // becomes 3, 5, 5 and then 3, 5.
      std::sort(instants.begin(), instants.end());
      instants.erase(std::unique(instants.begin(), instants.end()), instants.end());
      for (qint64 instant : instants) dates.push_back(QDateTime::fromMSecsSinceEpoch(instant, Qt::UTC));
      return dates;
    }
  }
  for (const RecordPtr& record : qyFetchReadingAll(context, DocumentSchema::kEntityName, predicate).value_or(
           std::vector<RecordPtr>{})) {
    const Value value = record->primitiveValue(key);
    if (value.isDate()) dates.push_back(value.toDate());
  }
  return dates;
}

}  // namespace

// Takes the later of two moments: one day before the creation of the live document with the newest
// import group date, and the setting. If that document was created on 10 May at noon, the first is
// 9 May at noon; a setting of 8 May loses to it, one of 9 May 18:00 wins. With neither, it is the
// start of today.
QDateTime recentImportThreshold(ObjectContext& context, float importDateRecent) {
  std::optional<QDateTime> candidateA, candidateB;
  std::optional<std::vector<RecordPtr>> newest = qyFetch(context, DocumentSchema::kEntityName, [](FetchRequest& request) {
    request.predicate = livePredicate();
    request.sortDescriptors = {{QStringLiteral("importGroupDate"), false}};
    request.fetchLimit = 1;
  });
  if (newest && !newest->empty()) {
    const Value created = newest->front()->primitiveValue(QStringLiteral("dateCreated"));
    if (created.isDate()) candidateA = dateByAddingDays(created.toDate(), -1);
  }
  // The setting is in seconds since 1970, and zero or less means unset. Widening to double before
  // the multiplication keeps float from rounding the milliseconds.
  if (importDateRecent > 0)
    candidateB = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(static_cast<double>(importDateRecent) * 1000.0));
  if (candidateA && candidateB) return std::max(*candidateA, *candidateB);
  if (candidateA) return *candidateA;
  if (candidateB) return *candidateB;
  return dayStart(Clock::now());
}

VXTreeFactory::VXTreeFactory() : periodNames_(datePeriodNames()) {}

VXTreeFactory::~VXTreeFactory() { setLibrary(nullptr); }

void VXTreeFactory::registerWithLibraries() {
  // The static's initialiser runs once, even with calls from several threads, so repeated calls do
  // not register again.
  static const bool registered = [] {
    VXLedraLibraryBase::registerModuleFactory([] { return std::make_shared<VXTreeFactory>(); });
    return true;
  }();
  (void)registered;
}

std::shared_ptr<VXTreeFactory> VXTreeFactory::of(const VXLedraLibrary& library) {
  for (const std::shared_ptr<VXLedraUtil>& module : library.modules())
    if (auto factory = std::dynamic_pointer_cast<VXTreeFactory>(module)) return factory;
  return nullptr;
}

void VXTreeFactory::removeObservers() {
  if (detachHandler_) detachHandler_();
}

TreeContent VXTreeFactory::generateContent(ObjectContext& context, const SidebarSettings& settings) {
  LumoLogger::log().log(QStringLiteral("#tree generateContent"), kLogDebug);
  TreeContent list;
  list.push_back(filterNode(TreeNodeKind::Plain, "All", "HomeTemplate", tree_uid::kAll, livePredicate(), false,
                            byDate()));
  list.push_back(unconfirmedNode());
  // A document needs an amount other than zero, no payment date and no doctype to be listed here.
  if (settings.showPayment)
    list.push_back(filterNode(TreeNodeKind::Plain, "Not Paid", "UnpaidTemplate", tree_uid::kNotPaid,
                              liveAnd("paymentDate == nil AND gross <> nil AND gross <> 0 AND doctype == nil"), true,
                              byCreation()));
  list.push_back(filterNode(TreeNodeKind::Star, "Starred", "StarMarkTemplate", tree_uid::kStarred,
                            liveAnd("star == TRUE"), true, byCreation()));
  list.push_back(filterNode(TreeNodeKind::Plain, "tree.nofile", "EmptyTemplate", tree_uid::kEmpty,
                            liveAnd("asset == nil"), true, byCreation()));
  // The threshold is fixed into the predicate here, so it moves only when the content is generated
  // again.
  const QDateTime recent = recentImportThreshold(context, settings.importDateRecent);
  list.push_back(filterNode(TreeNodeKind::Import, "Recent Imports", "RecentTemplate", tree_uid::kRecent,
                            liveAnd("importGroupDate >= %@", {Value(recent)}), true, byCreation()));
  TreeObjectPtr trash = filterNode(TreeNodeKind::Trash, "Trash", "TrashTemplate", tree_uid::kTrash,
                                   archivedPredicate(), false, byUpdate());
  trash->setTrash(true);
  list.push_back(std::move(trash));

  // One key serves both the dates read and the journal's inputs, so the two cannot refer to
  // different date fields.
  const QString key = journalDateKey(settings.paymentDateSignificant);
  JournalInputs journal{settings.journal, settings.financialYearDay, settings.financialYearMonth, key,
                        settings.showUnconfirmed, periodNames_};
  // With unsaved changes the dates come from the records. The callback lets journalGroup count
  // undated documents without being handed the context.
  list.push_back(journalGroup(journalDates(context, key, !settings.unsavedChanges), journal, [&](const Predicate& undated) {
    return qyCount(context, DocumentSchema::kEntityName, undated);
  }));
  if (settings.showContact) list.push_back(recordGroupNode(context, contactsGroup(), settings));
  if (settings.showCategory) list.push_back(recordGroupNode(context, categoriesGroup(), settings));
  if (settings.showTag) list.push_back(recordGroupNode(context, tagsGroup(), settings));

  // The lock is taken only for the assignment. The copy shares its node objects with the returned
  // list, so later changes to a node show in both.
  std::lock_guard lock(mutex_);
  nodes_ = list;
  return list;
}

TreeContent VXTreeFactory::nodes() const {
  std::lock_guard lock(mutex_);
  return nodes_;
}

std::vector<int64_t> VXTreeFactory::updateBadgeCounts(const TreeContent& nodes, ObjectContext& context,
                                                      bool storedOnly, const std::vector<Predicate>& alsoCount) {
  if (isMainThread()) softAssertFailed("![LumoQueue isMain]", QStringLiteral("Code running unexpectedly on main thread."));
  // Counting comes before the lock, so updateBadges need not wait for the store.
  BadgeCounts counted = countBadges(nodes, context, storedOnly, alsoCount);
  std::lock_guard lock(mutex_);
  // Only the keys counted now are touched, and zero is erased, not stored: with a at 3 and b at 0,
  // a is set to 3 and b removed, while an older c stays.
  for (const auto& [key, value] : counted.byKey) {
    if (value > 0)
      counts_[key] = value;
    else
      counts_.erase(key);
  }
  return std::move(counted.also);
}

void VXTreeFactory::updateBadges(const TreeContent& nodes) const {
  std::lock_guard lock(mutex_);
  forEachNode(nodes, [&](TreeObject& node) {
    if (node.badgePredicate()) {
      const QString key = badgeCountKey(node);
      auto found = counts_.find(key);
      // No entry means no badge, so a node whose count fell to zero loses its badge. A key shorter
      // than two characters gets none either.
      node.setBadge(found == counts_.end() || key.size() < 2 ? std::nullopt
                                                              : std::optional<QString>(QString::number(found->second)));
    }
    if (node.objectId() && node.predicate()) {
      auto found = counts_.find(recordCountKey(node));
      // Unlike the badge, a count without an entry is set to 0.
      node.setCount(found == counts_.end() ? 0 : found->second);
    }
  });
}

std::map<QString, int64_t> VXTreeFactory::badgeCounts() const {
  std::lock_guard lock(mutex_);
  return counts_;
}

}  // namespace qd
