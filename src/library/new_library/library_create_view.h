// QyLibraryCreateView: the form of the new-library panel. It edits a StateCreate: the currency
// from the known codes, the tax rates as capsules ordered by rate, each with a remove button,
// and a field with an add button for a new rate (Return adds too). A text that is no rate stays
// in the field. Main thread only.

#ifndef QUILLDESK_LIBRARY_NEW_LIBRARY_LIBRARY_CREATE_VIEW_H_
#define QUILLDESK_LIBRARY_NEW_LIBRARY_LIBRARY_CREATE_VIEW_H_

#include "uikit/tax_rate_capsule_row.h"

#include <QGroupBox>
#include <QPointer>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace qd {

class StateCreate;

class QyLibraryCreateView : public QGroupBox {
  Q_OBJECT

 public:
  // The state is not owned; it outlives the form.
  explicit QyLibraryCreateView(StateCreate* state, QWidget* parent = nullptr);

  QComboBox* currencyPicker() const { return currencyPicker_; }
  QLineEdit* newTaxRateField() const { return rates_->newTaxRateField(); }
  // The capsules' texts in their order ("5,5 %" in German).
  QStringList capsuleTexts() const { return rates_->capsuleTexts(); }
  // The remove button of the capsule of a rate key; nullptr when none is shown.
  QToolButton* removeButton(const QString& key) const { return rates_->removeButton(key); }

  // Adds the field's text as a rate and empties the field; a text that is no rate stays.
  void addTypedTaxRate();

 private:
  void showCurrency();
  void showTaxRates();

  StateCreate* state_;
  QLabel* currencyLabel_;
  QComboBox* currencyPicker_;
  TaxRateCapsuleRow* rates_;
};

}  // namespace qd

#endif  // QUILLDESK_LIBRARY_NEW_LIBRARY_LIBRARY_CREATE_VIEW_H_
