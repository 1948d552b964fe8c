// The values the dashboard counts, read out of the store for the listed documents, so that
// the statistics and the VAT hand-off run on any thread without touching a record. The main
// thread hands over only the documents' object ids; the values are read in one pass by a
// context of the render queue, which sees the main context's unsaved changes as they stand
// then. A snapshot holds a booking's own amounts (for the tax texts and the VAT codes), its
// amounts in the library currency (for the totals, bars, groups and tags) and the titles of
// its contact and category as the lookups find them then. No JSON is parsed while reading.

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

  friend bool operator==(const DashboardDocument&, const DashboardDocument&) = default;
};

struct DashboardTag {
  QString uid;
  std::optional<QString> title;
};

// How the values of a document are read: which date counts for the period buckets
// (sPaymentDateSignificant of the library shown) and the library currency, in which a document
// needs no exchange rate. Taken on the main thread.
struct DashboardReading {
  bool paymentDateSignificant = false;
  QString defaultCurrency;
};

// The stored attributes a snapshot is made of, in the order dashboardDocumentOf takes them.
const QStringList& dashboardDocumentKeys();
// The snapshot of a booking from the values of dashboardDocumentKeys(), which it may move
// from; nothing for a document with a document type. Contact and category titles are left
// unset.
std::optional<DashboardDocument> dashboardDocumentOf(std::vector<Value>& values, const DashboardReading& reading);

std::vector<ObjectId> objectIdsOf(const std::vector<std::shared_ptr<DocumentSchema>>& documents);
// Snapshots of the bookings among the documents of the ids, in their order, as the context
// sees them (its chain's unsaved changes included); documents with a document type and ids
// of no existing record are left out. Contact and category titles come from one fetch of each
// entity (existing records, archived ones included). Nothing (logged) when the store fails.
// On the context's queue.
std::optional<std::vector<DashboardDocument>> readDashboardDocuments(ObjectContext& context,
                                                                     const std::vector<ObjectId>& ids,
                                                                     const DashboardReading& reading);
// Every tag record of the context, archived and deleted-marked ones included.
std::vector<DashboardTag> readDashboardTags(ObjectContext& context);

}  // namespace qd

#endif  // QUILLDESK_WINDOW_DASHBOARD_DASHBOARD_DOCUMENT_H_
