#include "window/dashboard/dashboard_document.h"

#include "model/decimal_sign.h"
#include "model/document_display_values.h"
#include "model/document_tags.h"
#include "model/record_filters.h"
#include "model/schema_classes.h"
#include "platform/store/context_operations.h"

#include <QHash>

namespace qd {

namespace {

const QString kCredit = QStringLiteral("credit");
const QString kTaxDetailsJson = QStringLiteral("taxDetailsJson");
const QString kTagsJson = QStringLiteral("tagsJson");
const QString kCategory = QStringLiteral("category");
const QString kContact = QStringLiteral("contact");
const QString kDate = QStringLiteral("date");

// uid → title of the existing records of an entity; the first record of a uid wins, as a
// lookup by uid finds one.
QHash<QString, std::optional<QString>> titlesByUid(ObjectContext& context, const QString& entityName) {
  QHash<QString, std::optional<QString>> titles;
  const std::optional<std::vector<RecordPtr>> records =
      qyFetch(context, entityName, Predicate::format(kExistingFilter));
  if (!records) return titles;
  for (const RecordPtr& record : *records) {
    const Value uid = record->primitiveValue(QStringLiteral("uid"));
    if (!uid.isString() || titles.contains(uid.toString())) continue;
    const Value title = record->primitiveValue(QStringLiteral("title"));
    titles.insert(uid.toString(), title.isString() ? std::optional<QString>(title.toString()) : std::nullopt);
  }
  return titles;
}

std::optional<QString> titleOf(const QHash<QString, std::optional<QString>>& titles,
                               const std::optional<QString>& uid) {
  if (!uid) return std::nullopt;
  const auto found = titles.constFind(*uid);
  return found == titles.constEnd() ? std::nullopt : *found;
}

}  // namespace

std::vector<DashboardDocument> captureDashboardDocuments(const std::vector<std::shared_ptr<DocumentSchema>>& documents,
                                                         ObjectContext& context, bool paymentDateSignificant) {
  const auto contacts = titlesByUid(context, ContactSchema::kEntityName);
  const auto categories = titlesByUid(context, CategorySchema::kEntityName);
  const QString periodKey = paymentDateSignificant ? QStringLiteral("paymentDate") : kDate;
  std::vector<DashboardDocument> captured;
  captured.reserve(documents.size());
  for (const std::shared_ptr<DocumentSchema>& document : documents) {
    if (!document || document->qyIsDocument()) continue;
    DashboardDocument& snapshot = captured.emplace_back();
    const Value credit = document->primitiveValue(kCredit);
    snapshot.credit = credit.isBool() && credit.toBool();
    const BookingAmounts amounts = bookingAmounts(*document);
    snapshot.amountNormalized = amountNormalized(amounts);
    snapshot.netNormalized = netNormalized(amounts);
    // Signed as signedAmountNormalized signs: negated for a debit (credit set and false).
    const bool debit = credit.isBool() && !credit.toBool();
    snapshot.signedAmountNormalized = debit ? qyNegative(snapshot.amountNormalized) : snapshot.amountNormalized;
    snapshot.signedNetNormalized = debit ? qyNegative(snapshot.netNormalized) : snapshot.netNormalized;
    snapshot.net = netOfGross(amounts.gross, amounts.tax);
    snapshot.tax = amounts.tax;
    snapshot.taxDetailsJson = document->primitiveValue(kTaxDetailsJson);
    snapshot.tagsJson = document->primitiveValue(kTagsJson);
    snapshot.currencyCode = document->qyCurrencyCode();
    snapshot.categoryUid = document->text(kCategory);
    snapshot.categoryTitle = titleOf(categories, snapshot.categoryUid);
    snapshot.contactUid = document->text(kContact);
    snapshot.contactTitle = titleOf(contacts, snapshot.contactUid);
    // As significantDate reads it, with the setting of the library shown rather than the
    // current one. Not QDateTime::isValid(): for a local time it asks the time zone, which
    // costs a file lookup per document here.
    const std::optional<QDateTime> period = document->date(periodKey);
    snapshot.periodDate = period.value_or(QDateTime());
    snapshot.significantDate = period ? *period : document->date(kDate).value_or(QDateTime());
  }
  return captured;
}

std::vector<DashboardTag> captureDashboardTags(ObjectContext& context) {
  std::vector<DashboardTag> tags;
  const std::optional<std::vector<RecordPtr>> records = qyFetch(context, TagSchema::kEntityName, std::nullopt);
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
