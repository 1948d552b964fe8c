/*
 * Reads documents into plain snapshots for the dashboard. The store delivers each document as a
 * list of values in the order of dashboardDocumentKeys, and dashboardDocumentOf turns that list
 * into a snapshot or rejects it. readDashboardDocuments collects the snapshots in the order of the
 * ids, closes the gaps and then fills in contact and category titles from lookups by uid. Tags are
 * read separately by readDashboardTags.
 */
#include "window/dashboard/dashboard_document.h"

#include "foundation/logger.h"
#include "model/decimal_sign.h"
#include "model/document_display_values.h"
#include "model/document_tags.h"
#include "model/record_filters.h"
#include "model/schema_classes.h"
#include "platform/store/context_operations.h"

#include <QHash>

namespace qd {

namespace {

// The places of dashboardDocumentKeys().
enum Key { kCredit, kDoctype, kGross, kTax, kAmount, kExchangeRate, kCurrencyCode, kTaxDetailsJson, kTagsJson,
           kCategory, kContact, kDate, kPaymentDate, kKeyCount };

// A missing value and one of another type both give nothing, while an empty string still counts as
// a text.
std::optional<QString> textOf(const Value& value) {
  if (!value.isString()) return std::nullopt;
  return value.toString();
}

std::optional<QDateTime> dateOf(const Value& value) {
  if (!value.isDate()) return std::nullopt;
  return value.toDate();
}

// uid → title of the existing records of an entity; the first record of a uid wins, as a
// lookup by uid finds one.
QHash<QString, std::optional<QString>> titlesByUid(ObjectContext& context, const QString& entityName) {
  QHash<QString, std::optional<QString>> titles;
  const std::optional<std::vector<RecordPtr>> records =
      qyFetchReadingAll(context, entityName, Predicate::format(kExistingFilter));
  // A failed read is answered like an entity without records: the documents are still delivered,
  // only without these titles.
  if (!records) return titles;
  for (const RecordPtr& record : *records) {
    const Value uid = record->primitiveValue(QStringLiteral("uid"));
    if (!uid.isString() || titles.contains(uid.toString())) continue;
    const Value title = record->primitiveValue(QStringLiteral("title"));
    // A record without a title takes its uid all the same, so a later record with that uid does
    // not supply one.
    titles.insert(uid.toString(), title.isString() ? std::optional<QString>(title.toString()) : std::nullopt);
  }
  return titles;
}

std::optional<QString> titleOf(const QHash<QString, std::optional<QString>>& titles,
                               const std::optional<QString>& uid) {
  if (!uid) return std::nullopt;
  const auto found = titles.constFind(*uid);
  // An unknown uid and a known record without a title look alike to the caller: both give nothing.
  return found == titles.constEnd() ? std::nullopt : *found;
}

}  // namespace

const QStringList& dashboardDocumentKeys() {
  // The order must match the Key enum, whose numbers index the value lists: "credit" is 0 and
  // "paymentDate" is 12. A new key needs a place in both, before kKeyCount, which is now 13.
  static const QStringList kKeys{QStringLiteral("credit"),         QStringLiteral("doctype"),
                                 QStringLiteral("gross"),          QStringLiteral("tax"),
                                 QStringLiteral("amount"),         QStringLiteral("exchangeRate"),
                                 QStringLiteral("currencyCode"),   QStringLiteral("taxDetailsJson"),
                                 QStringLiteral("tagsJson"),       QStringLiteral("category"),
                                 QStringLiteral("contact"),        QStringLiteral("date"),
                                 QStringLiteral("paymentDate")};
  return kKeys;
}

std::optional<DashboardDocument> dashboardDocumentOf(std::vector<Value>& values, const DashboardReading& reading) {
  // The length is checked before any place is read. A document whose doctype is a text is not
  // counted at all.
  if (values.size() != kKeyCount || values[kDoctype].isString()) return std::nullopt;
  DashboardDocument snapshot;
  const Value& credit = values[kCredit];
  // A credit that is not a boolean gives false here but is not a debit below, so its signed
  // amounts keep their sign. With credit set to false, an amount of 119 becomes -119.
  snapshot.credit = credit.isBool() && credit.toBool();
  snapshot.currencyCode = textOf(values[kCurrencyCode]);
  const BookingAmounts amounts =
      bookingAmountsOf(values[kGross], values[kTax], snapshot.currencyCode == reading.defaultCurrency,
                       values[kAmount], values[kExchangeRate]);
  snapshot.amountNormalized = amountNormalized(amounts);
  snapshot.netNormalized = netNormalized(amounts);
  // Signed as signedAmountNormalized signs: negated for a debit (credit set and false).
  const bool debit = credit.isBool() && !credit.toBool();
  snapshot.signedAmountNormalized = debit ? qyNegative(snapshot.amountNormalized) : snapshot.amountNormalized;
  snapshot.signedNetNormalized = debit ? qyNegative(snapshot.netNormalized) : snapshot.netNormalized;
  snapshot.net = netOfGross(amounts.gross, amounts.tax);
  snapshot.tax = amounts.tax;
  // Moved rather than copied, which uses up these two places of the caller's list; nothing reads
  // them afterwards.
  snapshot.taxDetailsJson = std::move(values[kTaxDetailsJson]);
  snapshot.tagsJson = std::move(values[kTagsJson]);
  snapshot.categoryUid = textOf(values[kCategory]);
  snapshot.contactUid = textOf(values[kContact]);
  // As significantDate reads it, with the setting of the library shown rather than the
  // current one. Not QDateTime::isValid(): for a local time it asks the time zone, which
  // costs a file lookup per document here.
  const std::optional<QDateTime> period = dateOf(values[reading.paymentDateSignificant ? kPaymentDate : kDate]);
  snapshot.periodDate = period.value_or(QDateTime());
  // Only this date falls back to the document's own date. When payment dates are significant and a
  // document has none, periodDate stays null while significantDate is the value of "date".
  snapshot.significantDate = period ? *period : dateOf(values[kDate]).value_or(QDateTime());
  return snapshot;
}

std::vector<ObjectId> objectIdsOf(const std::vector<std::shared_ptr<DocumentSchema>>& documents) {
  std::vector<ObjectId> ids;
  // Null documents are skipped, so the result may be shorter than the input and a position in it
  // need not match the one in documents.
  ids.reserve(documents.size());
  for (const std::shared_ptr<DocumentSchema>& document : documents)
    if (document) ids.push_back(document->objectId());
  return ids;
}

std::optional<std::vector<DashboardDocument>> readDashboardDocuments(ObjectContext& context,
                                                                     const std::vector<ObjectId>& ids,
                                                                     const DashboardReading& reading) {
  // Each goes to its place in the list as it is read (the store hands them in its own order);
  // the places of the documents not counted are closed up after.
  std::vector<DashboardDocument> snapshots(ids.size());
  // An id for which the store delivers no values stays false and is dropped like a rejected
  // document.
  std::vector<bool> counted(ids.size());
  StoreError error;
  const bool read = context.readValues(
      DocumentSchema::kEntityName, ids, dashboardDocumentKeys(),
      [&](size_t position, std::vector<Value>& values) {
        if (std::optional<DashboardDocument> snapshot = dashboardDocumentOf(values, reading)) {
          snapshots[position] = std::move(*snapshot);
          counted[position] = true;
        }
      },
      &error);
  // Snapshots already filled are given up too, so the caller gets either a complete reading or
  // nothing, and can tell a failure from an empty list.
  if (!read) {
    LumoLogger::log().warn(QStringLiteral("#dashboard The documents could not be read: ") + error.message + ' ' +
                           error.details.join(QStringLiteral("; ")));
    return std::nullopt;
  }
  // One read per entity serves all the documents, instead of a lookup for each.
  const auto contacts = titlesByUid(context, ContactSchema::kEntityName);
  const auto categories = titlesByUid(context, CategorySchema::kEntityName);
  // kept is the next free place and never runs ahead of position. With the first and third of
  // three documents counted, the third moves to place 1, kept ends at 2 and the last place is
  // erased.
  size_t kept = 0;
  for (size_t position = 0; position < snapshots.size(); ++position) {
    if (!counted[position]) continue;
    DashboardDocument& snapshot = snapshots[kept++];
    // The check avoids moving a snapshot onto itself, which could lose its contents. The titles
    // are set after the move, since the uids are then in the final place.
    if (&snapshot != &snapshots[position]) snapshot = std::move(snapshots[position]);
    snapshot.categoryTitle = titleOf(categories, snapshot.categoryUid);
    snapshot.contactTitle = titleOf(contacts, snapshot.contactUid);
  }
  snapshots.erase(snapshots.begin() + std::ptrdiff_t(kept), snapshots.end());
  return snapshots;
}

std::vector<DashboardTag> readDashboardTags(ObjectContext& context) {
  std::vector<DashboardTag> tags;
  // No predicate is passed, unlike in titlesByUid, so the existing filter does not apply here, and
  // records that share a uid each give a tag. A failed read gives an empty list.
  const std::optional<std::vector<RecordPtr>> records = qyFetchReadingAll(context, TagSchema::kEntityName, std::nullopt);
  if (!records) return tags;
  tags.reserve(records->size());
  for (const RecordPtr& record : *records) {
    const Value uid = record->primitiveValue(QStringLiteral("uid"));
    const Value title = record->primitiveValue(QStringLiteral("title"));
    tags.push_back({uid.toString(), title.isString() ? std::optional<QString>(title.toString()) : std::nullopt});
  }
  return tags;
}

}  // namespace qd
