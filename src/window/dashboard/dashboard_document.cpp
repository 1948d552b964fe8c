#include "window/dashboard/dashboard_document.h"

#include "model/document_display_values.h"
#include "model/document_tags.h"
#include "model/record_filters.h"
#include "model/schema_classes.h"
#include "platform/store/context_operations.h"

#include <QHash>

namespace qd {

namespace {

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

QDateTime dateValue(const DocumentSchema& document, const QString& key) {
  return document.date(key).value_or(QDateTime());
}

}  // namespace

std::vector<DashboardDocument> captureDashboardDocuments(const std::vector<std::shared_ptr<DocumentSchema>>& documents,
                                                         ObjectContext& context, bool paymentDateSignificant) {
  const auto contacts = titlesByUid(context, ContactSchema::kEntityName);
  const auto categories = titlesByUid(context, CategorySchema::kEntityName);
  const QString periodKey = paymentDateSignificant ? QStringLiteral("paymentDate") : QStringLiteral("date");
  std::vector<DashboardDocument> captured;
  captured.reserve(documents.size());
  for (const std::shared_ptr<DocumentSchema>& document : documents) {
    if (!document || document->qyIsDocument()) continue;
    DashboardDocument& snapshot = captured.emplace_back();
    snapshot.credit = document->qyIsCredit();
    snapshot.amountNormalized = amountNormalized(*document);
    snapshot.netNormalized = netNormalized(*document);
    snapshot.signedAmountNormalized = signedAmountNormalized(*document);
    snapshot.signedNetNormalized = signedNetNormalized(*document);
    snapshot.net = document->net();
    snapshot.tax = document->decimal(QStringLiteral("tax"));
    snapshot.taxDetails = qyTaxDetailsObject(*document);
    snapshot.currencyCode = document->qyCurrencyCode();
    snapshot.categoryUid = document->text(QStringLiteral("category"));
    snapshot.categoryTitle = titleOf(categories, snapshot.categoryUid);
    snapshot.contactUid = document->text(QStringLiteral("contact"));
    snapshot.contactTitle = titleOf(contacts, snapshot.contactUid);
    snapshot.tagUids = qyTagsUIDList(*document);
    // As significantDate reads it, with the setting of the library shown rather than the current one.
    snapshot.periodDate = dateValue(*document, periodKey);
    snapshot.significantDate = snapshot.periodDate.isValid() ? snapshot.periodDate
                                                             : dateValue(*document, QStringLiteral("date"));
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
