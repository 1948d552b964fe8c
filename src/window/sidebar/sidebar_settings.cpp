/*
 * Copies the settings into a plain struct, so the result holds no reference to a record. User
 * defaults are read first, then the synced record, the local record and the context's change
 * state, and whatever is missing keeps the struct's default.
 */
#include "window/sidebar/sidebar_settings.h"

#include "library/vx_ledra_library.h"
#include "platform/kit/user_defaults.h"

namespace qd {

SidebarSettings sidebarSettingsOf(VXLedraLibrary& library) {
  SidebarSettings settings;
  settings.showUnconfirmed = UserDefaults::standard().boolValue(kShowUnconfirmedDefaultsKey);
  // Without a context only showUnconfirmed has been read, and unsavedChanges stays true.
  if (!library.moc()) return settings;
  if (std::shared_ptr<SettingsSchema> shared = library.settingsSynced()) {
    settings.showPayment = shared->flag(QStringLiteral("sShowPayment"));
    settings.showContact = shared->flag(QStringLiteral("sShowContact"));
    settings.showCategory = shared->flag(QStringLiteral("sShowCategory"));
    settings.showTag = shared->flag(QStringLiteral("sShowTag"));
    settings.paymentDateSignificant = shared->flag(QStringLiteral("sPaymentDateSignificant"));
    settings.journal = shared->qyJournal();
    settings.financialYearDay = shared->qyFinancialYearDay();
    settings.financialYearMonth = shared->qyFinancialYearMonth();
    // Read as a raw value so that an unset or non-numeric one can be told apart; it leaves
    // importDateRecent at 0.
    const Value recent = shared->primitiveValue(QStringLiteral("sImportDateRecent"));
    if (recent.isNumber()) settings.importDateRecent = static_cast<float>(*recent.asDouble());
  }
  if (std::shared_ptr<LocalSchema> local = library.settingsLocal())
    settings.showArchived = local->flag(QStringLiteral("lShowArchived"));
  settings.unsavedChanges = library.moc()->hasChanges();
  return settings;
}

}  // namespace qd
