// The values the dashboard counts, copied out of the records on the main thread, so that
// the statistics and the VAT hand-off run on any thread without touching a record. The copy
// is kept cheap, since it runs on the main thread for every listed document: no JSON is
// parsed and each stored value is read once. A
// snapshot holds a booking's own amounts (for the tax texts and the VAT codes), its amounts
// in the library currency (for the totals, bars, groups and tags) and the titles of its
// contact and category as the lookups find them then.

#ifndef QUILLDESK_WINDOW_DASHBOARD_DASHBOARD_DOCUMENT_H_
#define QUILLDESK_WINDOW_DASHBOARD_DASHBOARD_DOCUMENT_H_

#include "model/document_schema.h"
#include "model/document_tags.h"
#include "model/tax_details.h"
#include "platform/kit/decimal.h"
#include "platform/store/object_context.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace qd {

struct DashboardDocument {
  bool credit = false;  // credit is YES; unset and NO are the debit side
  // In the library currency.
  std::optional<Decimal> amountNormalized;
  std::optional<Decimal> netNormalized;
  std::optional<Decimal> signedAmountNormalized;
  std::optional<Decimal> signedNetNormalized;
  // In the document's own currency.
  std::optional<Decimal> net;
  std::optional<Decimal> tax;
  // The stored JSON texts of the tax lines and the tags, read where they are needed, off the
  // main thread.
  Value taxDetailsJson;
  Value tagsJson;
  std::optional<QString> currencyCode;
  std::optional<QString> categoryUid;
  std::optional<QString> categoryTitle;
  std::optional<QString> contactUid;
  std::optional<QString> contactTitle;
  // The date that counts (payment date or date); invalid without one.
  QDateTime significantDate;
  // The date the period buckets compare: the payment date where payment dates count, else
  // the date, without falling back from one to the other.
  QDateTime periodDate;

  TaxAmountMap taxDetails() const { return taxDetailsOfStoredValue(taxDetailsJson); }
  QStringList tagUids() const { return tagsUIDListOfStoredValue(tagsJson); }
};

struct DashboardTag {
  QString uid;
  std::optional<QString> title;
};

// Snapshots of the bookings among the documents (those without document type), in their
// order; the others are left out. Contact and category titles come from one fetch of each
// entity (existing records, archived ones included). Main thread, records of context.
std::vector<DashboardDocument> captureDashboardDocuments(const std::vector<std::shared_ptr<DocumentSchema>>& documents,
                                                         ObjectContext& context, bool paymentDateSignificant);
// Every tag record of the context, archived and deleted-marked ones included.
std::vector<DashboardTag> captureDashboardTags(ObjectContext& context);

}  // namespace qd

#endif  // QUILLDESK_WINDOW_DASHBOARD_DASHBOARD_DOCUMENT_H_
