// TaxRatesSettingsView: the library's tax rates as capsules. Adding reads the typed text as
// a rate, stores it under its rate key (replacing an equal key) and clears the field; a text
// that is no rate stays and nothing is written. Removing always rewrites the table. Neither
// saves: the change log collects the change.
//
// Stored text that is no table of rates is never replaced behind the user's back: the pane
// shows a warning, takes no edits and offers to replace the rates, and only that click
// starts from an empty table (the stored text would otherwise be lost on every device).

#ifndef QUILLDESK_SETTINGS_LIBRARY_TAX_RATES_SETTINGS_VIEW_H_
#define QUILLDESK_SETTINGS_LIBRARY_TAX_RATES_SETTINGS_VIEW_H_

#include "settings/library/library_settings_pane.h"

class QLabel;
class QPushButton;

namespace qd {

class TaxRateCapsuleRow;

class TaxRatesSettingsView : public LibrarySettingsPane {
  Q_OBJECT

 public:
  explicit TaxRatesSettingsView(const std::shared_ptr<VXLedraLibrary>& library, QWidget* parent = nullptr);

  TaxRateCapsuleRow* capsules() const { return capsules_; }
  QLabel* unreadableWarning() const { return warning_; }
  QPushButton* replaceButton() const { return replace_; }

  void addTaxRate();
  void removeTaxRate(const QString& key);
  // Lets the user start a new table over stored text that could not be read.
  void replaceTaxRates();

 protected:
  void showSettings(const SettingsSchema& settings) override;

 private:
  TaxRateCapsuleRow* capsules_;
  QLabel* warning_;
  QPushButton* replace_;
  bool replacing_ = false;  // the user chose to replace unreadable rates
};

}  // namespace qd

#endif  // QUILLDESK_SETTINGS_LIBRARY_TAX_RATES_SETTINGS_VIEW_H_
