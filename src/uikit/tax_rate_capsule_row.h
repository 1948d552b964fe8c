// TaxRateCapsuleRow: tax rates as a wrapping row of capsules, each reading its rate with a
// thin space and "%" and carrying a remove button, ended by an input capsule with a field
// and an add button (Return adds too). The row only shows and asks: its owner keeps the
// rates, decides whether a typed text is a rate and clears the field. Used by the new-library
// sheet and the library's tax-rates pane. Main thread only.

#ifndef QUILLDESK_UIKIT_TAX_RATE_CAPSULE_ROW_H_
#define QUILLDESK_UIKIT_TAX_RATE_CAPSULE_ROW_H_

#include "foundation/tax_rate.h"

#include <QWidget>

#include <vector>

class QLineEdit;
class QToolButton;

namespace qd {

class FlowLayout;

class TaxRateCapsuleRow : public QWidget {
  Q_OBJECT

 public:
  explicit TaxRateCapsuleRow(QWidget* parent = nullptr);

  // Shows one capsule per entry, ordered by rate; entries with equal rates keep their order.
  void setRates(const std::vector<std::pair<QString, TaxRate>>& rates);
  // Off: the add and remove buttons and the field take no input.
  void setEditable(bool editable);

  QLineEdit* newTaxRateField() const { return newTaxRate_; }
  QToolButton* addButton() const { return add_; }
  // The capsules' texts in their order ("5,5 %" in German).
  QStringList capsuleTexts() const;
  // The remove button of the capsule of a rate key; nullptr when none is shown.
  QToolButton* removeButton(const QString& key) const;

 Q_SIGNALS:
  // The user asked to add the field's text (the add button or Return).
  void addRequested(const QString& typed);
  // The user asked to remove the rate of a key; sent after the click has finished.
  void removeRequested(const QString& key);

 private:
  FlowLayout* layout_;
  QWidget* inputCapsule_;
  QLineEdit* newTaxRate_;
  QToolButton* add_;
  bool editable_ = true;
};

}  // namespace qd

#endif  // QUILLDESK_UIKIT_TAX_RATE_CAPSULE_ROW_H_
