/*
 * Shows the library's currency as a read-only label in a form row, refreshed from the settings
 * record by showSettings.
 */
#include "settings/library/currency_settings_view.h"

#include "uikit/localize.h"

#include <QFormLayout>
#include <QLabel>

namespace qd {

CurrencySettingsView::CurrencySettingsView(const std::shared_ptr<VXLedraLibrary>& library, QWidget* parent)
    : LibrarySettingsPane(library, parent), code_(new QLabel(this)) {
  auto* layout = new QFormLayout(this);
  layout->setRowWrapPolicy(QFormLayout::WrapLongRows);
  layout->setContentsMargins(0, 0, 0, 0);
  code_->setObjectName(QStringLiteral("currencyCode"));
  layout->addRow(localize(QStringLiteral("Currency")), code_);
  followSettings();
}

void CurrencySettingsView::showSettings(const SettingsSchema& settings) {
  const Value currency = settings.value(QStringLiteral("sCurrency"));
  // A missing value or one of another type gives the default; an empty string is still a string
  // and shows as blank.
  code_->setText(currency.isString() ? currency.toString() : QString(kDefaultCurrency));
}

}  // namespace qd
