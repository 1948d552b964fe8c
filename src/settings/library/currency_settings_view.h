// CurrencySettingsView: shows the library's currency code; "USD" only while the record holds
// none. The currency is chosen when the library is made; this pane writes nothing.

#ifndef QUILLDESK_SETTINGS_LIBRARY_CURRENCY_SETTINGS_VIEW_H_
#define QUILLDESK_SETTINGS_LIBRARY_CURRENCY_SETTINGS_VIEW_H_

#include "settings/library/library_settings_pane.h"

class QLabel;

namespace qd {

class CurrencySettingsView : public LibrarySettingsPane {
  Q_OBJECT

 public:
  static constexpr QLatin1String kDefaultCurrency{"USD"};
  explicit CurrencySettingsView(const std::shared_ptr<VXLedraLibrary>& library, QWidget* parent = nullptr);

  QLabel* code() const { return code_; }

 protected:
  void showSettings(const SettingsSchema& settings) override;

 private:
  QLabel* code_;
};

}  // namespace qd

#endif  // QUILLDESK_SETTINGS_LIBRARY_CURRENCY_SETTINGS_VIEW_H_
