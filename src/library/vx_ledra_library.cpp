#include "library/vx_ledra_library.h"

#include "foundation/logger.h"
#include "foundation/uid.h"
#include "model/currency.h"
#include "model/interface_texts.h"
#include "platform/store/context_operations.h"
#include "uikit/current_library.h"
#include "uikit/localize.h"
#include "uikit/string_table.h"

#include <atomic>
#include <mutex>

namespace qd {
namespace {

struct CurrentLibrary {
  std::mutex mutex;
  std::weak_ptr<VXLedraLibrary> library;  // guarded by mutex
};

CurrentLibrary& current() {
  static CurrentLibrary shared;
  return shared;
}

std::atomic<int64_t> nextLibraryNumber{0};

// The layers below the library document ask for the current library through hooks of
// their own; the first library installs them.
void installLibraryHooks() {
  static std::once_flag once;
  std::call_once(once, [] {
    setCurrentLibrarySource([] { return VXLedraLibrary::currentLibrary(); });
    setExchangeRateServiceSource([]() -> std::shared_ptr<ExchangeRateService> {
      std::shared_ptr<VXLedraLibrary> library = VXLedraLibrary::currentLibrary();
      return library ? library->exchangeModule() : nullptr;
    });
    // Records may be made on any queue; they read a copy of the table made here, on the
    // main thread.
    setInterfaceTextLookup([table = mainStringTable()](const QString& key) -> std::optional<QString> {
      QString text = table.lookup(key, kNotFoundMarker);
      if (text == kNotFoundMarker) return std::nullopt;
      return text;
    });
  });
}

}  // namespace

VXLedraLibrary::VXLedraLibrary() : uid_(qyUUID().left(6)), nr_(nextLibraryNumber++) {
  LumoLogger::log().info(QStringLiteral("#lib init %1.%2").arg(nr_).arg(uid_));
}

std::shared_ptr<VXLedraLibrary> VXLedraLibrary::create() {
  installLibraryHooks();
  return std::shared_ptr<VXLedraLibrary>(new VXLedraLibrary());
}

VXLedraLibrary::~VXLedraLibrary() {
  // Records must go before the context they belong to.
  shared_.reset();
  local_.reset();
  LumoLogger::log().info(logPrefix() + QStringLiteral(" deinit"));
}

std::shared_ptr<VXLedraLibrary> VXLedraLibrary::currentLibrary() {
  std::shared_ptr<VXLedraLibrary> library;
  {
    std::lock_guard lock(current().mutex);
    library = current().library.lock();
  }
  if (!library && isDebugMode()) LumoLogger::log().warn(QStringLiteral("#lib nil currentLibrary"));
  return library;
}

QString VXLedraLibrary::currency() { return defaultCurrencyCode(); }

void VXLedraLibrary::makeCurrent() {
  std::lock_guard lock(current().mutex);
  current().library = weak_from_this();
}

void VXLedraLibrary::setMoc(std::unique_ptr<ObjectContext> moc) {
  shared_.reset();
  local_.reset();
  moc_ = std::move(moc);
}

std::shared_ptr<SettingsSchema> VXLedraLibrary::settingsSynced() {
  if (shared_) return shared_;
  if (!moc_) {
    LumoLogger::log().warn(logPrefix() + QStringLiteral(" settingsSynced nil"));
    return nullptr;
  }
  shared_ = SettingsSchema::qySingletonWithMoc(*moc_);
  return shared_;
}

std::shared_ptr<LocalSchema> VXLedraLibrary::settingsLocal() {
  if (local_) return local_;
  if (!moc_) {
    LumoLogger::log().warn(logPrefix() + QStringLiteral(" settingsLocal nil"));
    return nullptr;
  }
  local_ = LocalSchema::qySingletonWithMoc(*moc_);
  return local_;
}

void VXLedraLibrary::finishLoading() {
  std::shared_ptr<SettingsSchema> settings = settingsSynced();
  std::optional<QString> code = settings ? settings->text(QStringLiteral("sCurrency")) : std::nullopt;
  setDefaultCurrencyCode(code.value_or(kFallbackCurrencyCode));
}

void VXLedraLibrary::close() {
  LumoLogger::log().info(logPrefix() + QStringLiteral(" will close"));
  shared_.reset();
  local_.reset();
  if (moc_) qySaveAndHandleError(*moc_);
  moc_.reset();
  {
    std::lock_guard lock(current().mutex);
    if (current().library.lock().get() == this) current().library.reset();
  }
  resetDefaultCurrencyCode();
  LumoLogger::log().info(logPrefix() + QStringLiteral(" did close"));
}

QString VXLedraLibrary::logPrefix() const { return QStringLiteral("#lib %1.%2").arg(nr_).arg(uid_); }

}  // namespace qd
