// SepaSettingsView: the account the library's payments are made from: the debitor's name,
// IBAN and BIC. Each edit stores the field's whole text exactly as typed (an emptied field
// stores ""), without saving; a missing value shows as an empty field.

#ifndef QUILLDESK_SETTINGS_LIBRARY_SEPA_SETTINGS_VIEW_H_
#define QUILLDESK_SETTINGS_LIBRARY_SEPA_SETTINGS_VIEW_H_

#include "settings/library/library_settings_pane.h"

#include <QList>

class QLineEdit;

namespace qd {

class SepaSettingsView : public LibrarySettingsPane {
  Q_OBJECT

 public:
  explicit SepaSettingsView(const std::shared_ptr<VXLedraLibrary>& library, QWidget* parent = nullptr);

  QLineEdit* nameField() const { return fields_[0]; }
  QLineEdit* ibanField() const { return fields_[1]; }
  QLineEdit* bicField() const { return fields_[2]; }

 protected:
  void showSettings(const SettingsSchema& settings) override;

 private:
  QList<QLineEdit*> fields_;  // each named by its attribute
};

}  // namespace qd

#endif  // QUILLDESK_SETTINGS_LIBRARY_SEPA_SETTINGS_VIEW_H_
