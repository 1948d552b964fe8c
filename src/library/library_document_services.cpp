#include "library/library_document_services.h"

#include <mutex>

#include "foundation/main_thread.h"
#include "import/transformers/vx_date_transformers.h"
#include "import/transformers/vx_decimal_transformers.h"
#include "library/vx_ledra_library.h"
#include "model/document_schema.h"
#include "model/document_services.h"
#include "sync/asset_url.h"

namespace qd {
namespace {

QString amountText(const std::optional<Decimal>& amount) {
  // Transformers keep their formatters; one instance per thread, as they must be used.
  thread_local const VXAmountTransformer transformer;
  return transformer.transformedValue(amount ? Value(*amount) : Value()).toString();
}

QString shortDateText(const QDateTime& date) {
  thread_local const VXShortDateTransformer transformer;
  return transformer.transformedValue(Value(date)).toString();
}

QString relativeDateText(const QDateTime& date) {
  thread_local const VXRelativeDateTransformer transformer;
  return transformer.transformedValue(Value(date)).toString();
}

// The shared settings record belongs to the library's main context, so only the main thread
// may read it; documents read elsewhere (counts in child contexts) count their date.
std::shared_ptr<SettingsSchema> currentSharedSettings() {
  if (!isMainThread()) return nullptr;
  std::shared_ptr<VXLedraLibrary> library = VXLedraLibrary::currentLibrary();
  if (!library || !library->moc()) return nullptr;
  return library->settingsSynced();
}

bool paymentDateSignificant() {
  std::shared_ptr<SettingsSchema> settings = currentSharedSettings();
  return settings && settings->flag(QStringLiteral("sPaymentDateSignificant"));
}

Value sharedSetting(const QString& key) {
  std::shared_ptr<SettingsSchema> settings = currentSharedSettings();
  return settings ? settings->value(key) : Value();
}

// The asset index belongs to the main thread, where the change collection also advances
// it; a record stored from an import queue hops there for the moment of storing.
std::optional<QString> storeAsset(const QByteArray& data, const std::optional<QString>& name,
                                  const std::optional<QString>& type) {
  std::optional<QString> assetUrl;
  const auto store = [&] {
    if (std::shared_ptr<VXLedraLibrary> library = VXLedraLibrary::currentLibrary())
      assetUrl = library->assetStoreLocally(data, name, type);
  };
  if (isMainThread())
    store();
  else
    runOnMainSync(store);
  return assetUrl;
}

std::optional<QUrl> fileUrlForAssetUrl(const QString& assetUrl) {
  std::shared_ptr<VXLedraLibrary> library = VXLedraLibrary::currentLibrary();
  return library ? library->fileUrlForAssetUrl(assetUrl) : std::nullopt;
}

std::optional<AssetFacts> assetFacts(const QString& assetUrl) {
  const std::optional<AssetInfo> info = assetInfoFromAssetUrl(assetUrl);
  if (!info) return std::nullopt;
  return AssetFacts{info->type, info->size, info->checksum};
}

}  // namespace

void installLibraryDocumentServices() {
  static std::once_flag once;
  std::call_once(once, [] {
    DocumentServices services;
    services.formatAmount = amountText;
    services.formatShortDate = shortDateText;
    services.formatRelativeDate = relativeDateText;
    services.paymentDateSignificant = paymentDateSignificant;
    services.sharedSetting = sharedSetting;
    services.assetFileUrl = [](const DocumentSchema& document) { return document.qyAssetFileUrl(); };
    services.storeAsset = storeAsset;
    services.fileUrlForAssetUrl = fileUrlForAssetUrl;
    services.assetFacts = assetFacts;
    setDocumentServices(std::move(services));
  });
}

}  // namespace qd
