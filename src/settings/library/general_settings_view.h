// GeneralSettingsView: how the library counts and groups its documents: the currency and tax
// rates (panes of their own), whether the payment date counts, the journal period and the
// first day of the financial year. The switch writes without saving; the period and the two
// pickers save at once through the record's setters.
//
// The period is four checkable buttons with exclusivity kept by hand, so a stored period that
// no button stands for (2, 5) checks none; the pickers show numbers, and day 31 of month 2 is
// stored as chosen.

#ifndef QUILLDESK_SETTINGS_LIBRARY_GENERAL_SETTINGS_VIEW_H_
#define QUILLDESK_SETTINGS_LIBRARY_GENERAL_SETTINGS_VIEW_H_

#include "settings/library/library_settings_pane.h"

#include <QList>

class QAbstractButton;
class QCheckBox;
class QComboBox;

namespace qd {

class CurrencySettingsView;
class TaxRatesSettingsView;

class GeneralSettingsView : public LibrarySettingsPane {
  Q_OBJECT

 public:
  // The journal periods offered, in months, with their option keys.
  static const QList<std::pair<int, QString>>& journalOptions();

  explicit GeneralSettingsView(const std::shared_ptr<VXLedraLibrary>& library, QWidget* parent = nullptr);

  CurrencySettingsView* currency() const { return currency_; }
  TaxRatesSettingsView* taxRates() const { return taxRates_; }
  QCheckBox* paymentDateSwitch() const { return paymentDate_; }
  // The button of a period in months; nullptr for one not offered.
  QAbstractButton* journalButton(int months) const;
  QComboBox* dayPicker() const { return day_; }
  QComboBox* monthPicker() const { return month_; }

 protected:
  void showSettings(const SettingsSchema& settings) override;

 private:
  void showJournal(int months);

  CurrencySettingsView* currency_;
  TaxRatesSettingsView* taxRates_;
  QCheckBox* paymentDate_;
  QList<QAbstractButton*> journal_;  // in the order of journalOptions()
  QComboBox* day_;
  QComboBox* month_;
};

// A picker of the numbers first to last, each shown as its own number.
QComboBox* numberPicker(int first, int last, QWidget* parent);
// Selects value in a picker made by numberPicker; a value it does not offer selects nothing.
void showNumber(QComboBox* picker, int first, int value);

}  // namespace qd

#endif  // QUILLDESK_SETTINGS_LIBRARY_GENERAL_SETTINGS_VIEW_H_
