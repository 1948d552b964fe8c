// What the computed values of documents need from the layers above the records: the
// interface's text forms of amounts and dates (the value transformers), whether the open
// library counts payment dates for periods, and the stored files of documents.
//
// The library document installs them when its first library is made; until then amounts
// show with two plain fraction digits, dates in the locale's short form, payment dates do
// not count, there are no shared settings, documents have no local file and storing a file does nothing.
//
// Thread-safe: the services are swapped atomically; each one may be called on any context's
// queue and must be safe there.

#ifndef QUILLDESK_MODEL_DOCUMENT_SERVICES_H_
#define QUILLDESK_MODEL_DOCUMENT_SERVICES_H_

#include "platform/kit/decimal.h"
#include "platform/kit/value.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace qd {

class DocumentSchema;

// What an asset URL says of its file.
struct AssetFacts {
  QString type;  // the MIME type; application/octet-stream when the URL names none
  int64_t size = 0;
  QString checksum;
};

struct DocumentServices {
  // "#,##0.00" in the user's locale; the empty text for nothing.
  std::function<QString(const std::optional<Decimal>&)> formatAmount;
  // The short date style without time.
  std::function<QString(const QDateTime&)> formatShortDate;
  // The medium date style with relative words ("Today").
  std::function<QString(const QDateTime&)> formatRelativeDate;
  // The shared setting sPaymentDateSignificant of the current library; false without one.
  std::function<bool()> paymentDateSignificant;
  // A value of the current library's shared settings record (sTemplateExport, sCurrency, ...);
  // missing without one.
  std::function<Value(const QString& key)> sharedSetting;
  // The local file URL of the document's main file; nothing without one.
  std::function<std::optional<QUrl>(const DocumentSchema&)> assetFileUrl;
  // Stores data (file name, MIME type) as a new asset of the current library: its asset
  // URL, or nothing without library or when storing failed.
  std::function<std::optional<QString>(const QByteArray&, const std::optional<QString>&,
                                       const std::optional<QString>&)>
      storeAsset;
  // The local file of an asset URL in the current library; nothing without one.
  std::function<std::optional<QUrl>(const QString&)> fileUrlForAssetUrl;
  // The facts an asset URL names; nothing (logged) for a text that is no asset URL.
  std::function<std::optional<AssetFacts>(const QString&)> assetFacts;
};

// Services left empty keep the fallback described above.
void setDocumentServices(DocumentServices services);
std::shared_ptr<const DocumentServices> documentServices();

}  // namespace qd

#endif  // QUILLDESK_MODEL_DOCUMENT_SERVICES_H_
