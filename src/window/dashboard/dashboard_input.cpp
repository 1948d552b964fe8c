#include "window/dashboard/dashboard_input.h"

#include <QLocale>

namespace qd {

bool dashboardAmountsNet(VXLedraLibrary& library) {
  const std::shared_ptr<LocalSchema> local = library.settingsLocal();
  return local && local->flag(kDashboardAmountsNetKey);
}

bool paymentDateSignificant(VXLedraLibrary& library) {
  const std::shared_ptr<SettingsSchema> shared = library.settingsSynced();
  return shared && shared->flag(QStringLiteral("sPaymentDateSignificant"));
}

DashboardInput captureDashboardInput(VXLedraLibrary& library,
                                     const std::vector<std::shared_ptr<DocumentSchema>>& documents,
                                     const QString& title, DashboardLabels labels) {
  DashboardInput input;
  input.title = title;
  input.locale = QLocale().name();
  input.currency = library.libraryCurrencyCode();
  input.amountsNet = dashboardAmountsNet(library);
  input.labels = std::move(labels);
  if (ObjectContext* moc = library.moc()) {
    input.documents = captureDashboardDocuments(documents, *moc, paymentDateSignificant(library));
    input.tags = captureDashboardTags(*moc);
  }
  return input;
}

}  // namespace qd
