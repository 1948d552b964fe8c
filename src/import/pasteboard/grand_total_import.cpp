/*
 * Turns a list of invoice records into documents of the library, one queued operation per record.
 * The main thread only queues; each operation then looks its record up by uid in a child context
 * of its own, takes the found document or makes a new one, writes the amounts and saves to the
 * parent context. Back on the main thread the exchange rate is updated and the views are notified.
 * The operations of one call share a session, whose date marks the batch, and a stop flag that
 * ends the queueing loop once a cancelled operation has set it.
 */
#include "import/pasteboard/grand_total_import.h"

#include "foundation/logger.h"
#include "foundation/main_thread.h"
#include "import/module/url_download.h"
#include "import/module/vx_import_operation.h"
#include "import/pasteboard/recent_imports.h"
#include "library/property_list.h"
#include "library/vx_ledra_library.h"
#include "model/document_display_values.h"
#include "model/document_schema.h"
#include "model/document_tags.h"
#include "model/exchange_rate_service.h"
#include "model/smart_assignment.h"
#include "model/tax_details.h"
#include "platform/kit/atomic_file.h"
#include "platform/kit/notification_center.h"
#include "platform/kit/serial_queue.h"
#include "platform/store/context_operations.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <atomic>

namespace qd {
namespace {

// The status of a document that an import met again.
constexpr int kMetAgainStatusCode = 333;

// The number at the start of the text ("4.3.1 (7)" gives 4.3), 0 without one; with a point
// whatever the user's locale.
float leadingFloat(const QString& text) {
  // The match takes leading blanks with it, hence the trimming before the conversion.
  static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)"));
  const QRegularExpressionMatch match = number.match(text);
  return match.hasMatch() ? match.captured(0).trimmed().toFloat() : 0;
}

// "GrandTotal", then the record's custom tags: white space collapsed, split at ",", trimmed.
QStringList tagTitles(const Value& record) {
  QStringList titles{QStringLiteral("GrandTotal")};
  const QString tags = record[QStringLiteral("customFields")][QStringLiteral("tags")].toString();
  // Runs of white space, line breaks included, become one blank before the split: "a , b  c,,"
  // gives "GrandTotal", "a" and "b c", the empty parts being dropped.
  static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
  for (const QString& part : QString(tags).replace(whiteSpace, QStringLiteral(" ")).split(QLatin1Char(',')))
    if (!part.trimmed().isEmpty()) titles << part.trimmed();
  return titles;
}

// An empty failure does not promise content: a file of no bytes reads without error, so
// makeDocument tests both fields.
struct PdfRead {
  QByteArray data;
  QString failure;
};

// Invoice PDFs lie in files or on web servers.
PdfRead readPdf(const QUrl& url) {
  if (url.isLocalFile()) {
    FileReadError error;
    std::optional<QByteArray> bytes = readWholeFile(url.toLocalFile(), &error);
    return bytes ? PdfRead{*bytes, {}} : PdfRead{{}, error.message};
  }
  if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) {
    // The result is returned directly, so a slow server holds up the operation that asked.
    Download download = downloadURL(url);
    return {download.data, download.failure};
  }
  return {{}, QStringLiteral("The address is neither a file nor a web address")};
}

// Gives null when the fetch fails as well as when nothing matches. The predicate asks for the uid
// alone, so a document is found whatever its state.
std::shared_ptr<DocumentSchema> documentWithUid(ObjectContext& moc, const QString& uid) {
  const auto found = qyFetch(moc, DocumentSchema::kEntityName, Predicate::format(QStringLiteral("uid == %@"), {uid}));
  if (!found || found->empty()) return nullptr;
  return std::dynamic_pointer_cast<DocumentSchema>(found->front());
}

std::shared_ptr<DocumentSchema> makeDocument(ObjectContext& moc, const Value& record, const VXImportSessionPtr& session) {
  const Value& files = record[QStringLiteral("einvoices")][QStringLiteral("files")];
  const Value& xml = files.at(0)[QStringLiteral("content")];
  const QUrl url(record[QStringLiteral("url")].toString());
  // The PDF is read before any object is created: a record whose file cannot be had leaves no
  // half-filled document in the context.
  const PdfRead pdf = readPdf(url);
  if (!pdf.failure.isEmpty() || pdf.data.isEmpty()) {
    LumoLogger::log().warn(QStringLiteral("Data at %1 not found: %2").arg(url.toString(), pdf.failure));
    return nullptr;
  }
  std::shared_ptr<DocumentSchema> document = DocumentSchema::qyMakeDocumentSchemaWithMOC(moc);
  if (!document) return nullptr;
  // This uid is what documentWithUid finds when the record comes again. A record without one gets
  // a new document at each import.
  if (record[QStringLiteral("uid")].isString()) document->setValue(QStringLiteral("uid"), record[QStringLiteral("uid")]);
  document->setValue(QStringLiteral("busy"), false);
  document->setValue(QStringLiteral("archived"), false);
  document->setValue(QStringLiteral("confirmed"), true);
  document->setQyIsCredit(true);
  document->setValue(QStringLiteral("title"), record[QStringLiteral("name")]);
  document->setValue(QStringLiteral("notes"), record[QStringLiteral("notes")]);
  document->setValue(QStringLiteral("importGroupDate"), session->date());
  qyTagsSetByString(*document, tagTitles(record));
  if (xml.isString())
    document->qyAssetOriginalSetWithData(xml.toString().toUtf8(), QStringLiteral("grandtotal.xml"),
                                         QStringLiteral("application/xml"));
  document->qyAssetSetWithData(pdf.data, QStringLiteral("grandtotal.pdf"), QStringLiteral("application/pdf"));
  const Value& client = record[QStringLiteral("clientName")];
  if (client.isString() && !client.toString().isEmpty()) qyAssignContactWithTitle(*document, client.toString());
  return document;
}

// Runs for new documents and for those met again, so it has to replace earlier values and not
// merely add to them.
void applyValues(DocumentSchema& document, const Value& record) {
  document.setQyGross(record[QStringLiteral("grossAsString")].asDecimal());
  document.setValue(QStringLiteral("currencyCode"), record[QStringLiteral("currency")]);
  const Value& sent = record[QStringLiteral("dateSent")];
  // Anything but a date clears the day.
  setDayDate(document, sent.isDate() ? std::optional<QDateTime>(sent.toDate()) : std::nullopt);
  document.setValue(QStringLiteral("paymentDate"), record[QStringLiteral("datePaid")]);
  // Old rates must go first. If a document holds 19 and 7 percent and the record now lists only
  // 19, the 7 percent entry would otherwise stay and count in the sum.
  removeAllTaxValues(document);
  for (const Value& tax : record[QStringLiteral("taxes")].toArray()) {
    const std::optional<Decimal> amount = tax[QStringLiteral("taxAsString")].asDecimal();
    const std::optional<double> rate = tax[QStringLiteral("rateAsString")].asDouble();
    // An entry lacking a readable amount or rate is passed over; the others still count.
    if (amount && rate) qySetTaxDetailWithPercent(document, *rate, amount);
  }
  // Has to come last, after all details are in place.
  qyTaxUpdateSum(document);
}

// Works in three steps: the child context is made on the main thread, the record is handled inside
// that context's block, and the follow-up is posted to the main thread. The changes reach the
// library's context only through qySaveToParent, so every early return before it drops them
// together with the child context.
void importRecord(const std::shared_ptr<VXLedraLibrary>& library, const Value& record, const VXImportSessionPtr& session,
                  const Operation& operation, std::atomic<bool>& stop) {
  std::unique_ptr<ObjectContext> moc;
  runOnMainAndWait([&] {
    if (library->moc()) moc = library->moc()->newChildContext();
  });
  if (!moc) return;
  // Stays empty unless the save succeeded, and thereby decides whether there is any follow-up.
  std::optional<ObjectId> saved;
  moc->performAndWait([&] {
    const QString uid = record[QStringLiteral("uid")].toString();
    std::shared_ptr<DocumentSchema> document = uid.isEmpty() ? nullptr : documentWithUid(*moc, uid);
    if (document) {
      document->setValue(QStringLiteral("importGroupDate"), session->date());
      document->setValue(QStringLiteral("statusCode"), kMetAgainStatusCode);
      LumoLogger::log().info(QStringLiteral("Doc already exists: %1").arg(uid));
    } else {
      document = makeDocument(*moc, record, session);
      if (!document) return;
    }
    // Asked again here because loading the PDF may have taken long. Nothing is saved yet, so a new
    // document or a fresh 333 mark vanishes with the context.
    if (operation.isCancelled()) {
      stop = true;
      return;
    }
    // An archived document keeps its values, but its new batch date and status are still saved
    // below.
    if (!document->flag(QStringLiteral("archived"))) applyValues(*document, record);
    if (qySaveToParent(*moc)) saved = document->objectId();
  });
  moc.reset();
  if (!saved) return;
  // Only the id crosses to the main thread; the object itself is fetched anew from the library's
  // own context.
  postToMain([library, id = *saved] {
    // The library may have lost its context between the save and this call.
    if (!library->moc()) return;
    auto document = std::dynamic_pointer_cast<DocumentSchema>(library->moc()->existingObject(id));
    if (document && library->exchangeModule()) library->exchangeModule()->updateExchangeRateForDocument(*document);
    // Posted even if the document is gone or there is no exchange module, since the save has
    // changed the library either way.
    NotificationCenter::defaultCenter().post(kShouldUpdateViewNotification);
  });
}

// Holds its own record and shares ownership of library, session and flag, so it can run after
// importFromGrandTotal has returned.
class RecordOperation : public Operation {
 public:
  RecordOperation(std::shared_ptr<VXLedraLibrary> library, Value record, VXImportSessionPtr session,
                  std::shared_ptr<std::atomic<bool>> stop)
      : library_(std::move(library)), record_(std::move(record)), session_(std::move(session)), stop_(std::move(stop)) {}

 protected:
  void main() override {
    // The flag only stops further queueing. Operations already in the queue go by their own
    // cancelled state.
    if (isCancelled()) {
      *stop_ = true;
      return;
    }
    // A standard exception costs this one record; it is logged and does not leave the operation.
    try {
      importRecord(library_, record_, session_, *this, *stop_);
    } catch (const std::exception& error) {
      LumoLogger::log().warn(QStringLiteral("Error on GT import %1").arg(QString::fromUtf8(error.what())));
    }
  }

 private:
  const std::shared_ptr<VXLedraLibrary> library_;
  const Value record_;
  const VXImportSessionPtr session_;
  const std::shared_ptr<std::atomic<bool>> stop_;
};

}  // namespace

std::optional<QString> grandTotalVersionProblem(const QString& version) {
  // A text without a number reads as 0 and is refused. Both sides go through the same conversion,
  // so "4.3.1" equals the minimum exactly and passes. With "%f" the message shows six decimals,
  // 4.2 as 4.200000.
  const float installed = leadingFloat(version);
  if (installed >= leadingFloat(kGrandTotalMinimumVersion)) return std::nullopt;
  return QStringLiteral("Cannot import from GrandTotal, because the version %1 is not supported. Please update GrandTotal.")
      .arg(QString::asprintf("%f", static_cast<double>(installed)));
}

std::optional<QString> canGetGrandTotalInvoices() {
  return QStringLiteral("Cannot import from GrandTotal, because the app was not found");
}

bool isGrandTotalExport(const Value& plist) {
  // An empty list is no export. Only the shape is checked, not whether the dictionaries hold the
  // keys of an invoice.
  if (!plist.isArray() || plist.toArray().empty()) return false;
  for (const Value& record : plist.toArray())
    if (!record.isObject()) return false;
  return true;
}

std::optional<Value> grandTotalExportInFile(const QString& path) {
  // Exports are small; anything beyond this is no export and is not read into memory.
  constexpr qint64 kLargestExport = 64 * 1024 * 1024;
  // A file of exactly 67108864 bytes is still read. A missing file has size 0 here and is turned
  // away by the failing read below.
  if (QFileInfo(path).size() > kLargestExport) return std::nullopt;
  std::optional<QByteArray> bytes = readWholeFile(path);
  if (!bytes) return std::nullopt;
  std::optional<Value> plist = readPropertyList(*bytes);
  if (!plist || !isGrandTotalExport(*plist)) return std::nullopt;
  return plist;
}

void importFromGrandTotal(VXImport& import, const Value& records, VXImportSessionPtr session) {
  QD_SOFT_ASSERT_MSG(isMainThread(), QStringLiteral("Code running outside of main thread."));
  LumoLogger::log().info(QStringLiteral("Start importing %1 entries from GT").arg(records.size()));
  const std::shared_ptr<VXLedraLibrary> library = import.library();
  if (!library) return;
  // Made once before the loop, so that all records carry the same batch date.
  if (!session) session = std::make_shared<VXImportSession>();
  selectRecentImports();
  auto stop = std::make_shared<std::atomic<bool>>(false);
  for (const Value& record : records.toArray()) {
    // Operations may already be running while the loop still queues, so a cancellation can cut the
    // list short.
    if (*stop) break;
    // The list can come straight from the pasteboard without isGrandTotalExport having seen it, so
    // each entry is checked here.
    if (!record.isObject()) {
      LumoLogger::log().warn(QStringLiteral("Error on GT import %1").arg(describeForLog(record)));
      continue;
    }
    auto operation = std::make_shared<RecordOperation>(library, record, session, stop);
    import.addOperation(operation, session);
  }
}

}  // namespace qd
