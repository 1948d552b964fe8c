/*
 * Prepares a render in two steps that may run on different threads. The capture copies settings,
 * labels and object ids out of the open library; the read then fills in documents and tags through
 * the child context stored in the request. After the capture the second step needs the request
 * alone, not the library reference.
 */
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

DashboardReading dashboardReading(VXLedraLibrary& library) {
  return {.paymentDateSignificant = paymentDateSignificant(library),
          .defaultCurrency = DocumentSchema::defaultCurrencyCode()};
}

DashboardRequest captureDashboardRequest(VXLedraLibrary& library,
                                         const std::vector<std::shared_ptr<DocumentSchema>>& documents,
                                         const QString& title, DashboardLabels labels) {
  DashboardRequest request;
  request.input.title = title;
  request.input.locale = QLocale().name();
  request.input.currency = library.libraryCurrencyCode();
  request.input.amountsNet = dashboardAmountsNet(library);
  request.input.labels = std::move(labels);
  // Without a context the request keeps its title, currency and labels but has no child context,
  // which makes readDashboardInput return false.
  if (ObjectContext* moc = library.moc()) {
    request.documentIds = objectIdsOf(documents);
    request.reading = dashboardReading(library);
    request.context = moc->newChildContext();
  }
  return request;
}

bool readDashboardInput(DashboardRequest& request) {
  // A second call on the same request also ends here, as the first one drops the context.
  if (!request.context) return false;
  bool read = false;
  // The call blocks until the lambda has run, so capturing locals by reference is fine and read is
  // final afterwards.
  request.context->performAndWait([&] {
    std::optional<std::vector<DashboardDocument>> documents =
        readDashboardDocuments(*request.context, request.documentIds, request.reading);
    if (!documents) return;
    request.input.documents = std::move(*documents);
    request.input.tags = readDashboardTags(*request.context);
    read = true;
  });
  request.context.reset();
  return read;
}

}  // namespace qd
