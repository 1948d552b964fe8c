/*
 * Holds the one process-wide set of document services and lets it be replaced while other threads
 * read it. Empty entries are filled before a set is published, so callers can invoke each one
 * without testing it first.
 */
#include "model/document_services.h"

#include <QLocale>

#include <atomic>

namespace qd {
namespace {

DocumentServices withFallbacks(DocumentServices services) {
  if (!services.formatAmount)
    services.formatAmount = [](const std::optional<Decimal>& amount) { return amount ? amount->toFixed(2) : QString(); };
  if (!services.formatShortDate)
    services.formatShortDate = [](const QDateTime& date) {
      return QLocale().toString(date.toLocalTime().date(), QLocale::ShortFormat);
    };
  // Has to follow the short date step: copied earlier, an empty formatShortDate would leave this
  // one empty too.
  if (!services.formatRelativeDate) services.formatRelativeDate = services.formatShortDate;
  if (!services.sharedSetting) services.sharedSetting = [](const QString&) { return Value(); };
  if (!services.paymentDateSignificant) services.paymentDateSignificant = [] { return false; };
  if (!services.assetFileUrl)
    services.assetFileUrl = [](const DocumentSchema&) { return std::optional<QUrl>(); };
  if (!services.storeAsset)
    services.storeAsset = [](const QByteArray&, const std::optional<QString>&, const std::optional<QString>&) {
      return std::optional<QString>();
    };
  if (!services.fileUrlForAssetUrl)
    services.fileUrlForAssetUrl = [](const QString&) { return std::optional<QUrl>(); };
  if (!services.assetFacts) services.assetFacts = [](const QString&) { return std::optional<AssetFacts>(); };
  return services;
}

// Starts with the fallbacks, so a load before the first installation already yields a complete
// set.
std::atomic<std::shared_ptr<const DocumentServices>>& installed() {
  static std::atomic<std::shared_ptr<const DocumentServices>> services{
      std::make_shared<const DocumentServices>(withFallbacks({}))};
  return services;
}

}  // namespace

void setDocumentServices(DocumentServices services) {
  // Replaces the whole set: an entry left empty returns to its fallback, not to the one installed
  // before. Readers holding the earlier pointer keep that set alive.
  installed().store(std::make_shared<const DocumentServices>(withFallbacks(std::move(services))));
}

std::shared_ptr<const DocumentServices> documentServices() { return installed().load(); }

}  // namespace qd
