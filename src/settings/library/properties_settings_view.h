// PropertiesSettingsView: the nine switches of the optional info panels (and with them the
// sidebar groups and actions they govern). A switch writes its attribute without saving.

#ifndef QUILLDESK_SETTINGS_LIBRARY_PROPERTIES_SETTINGS_VIEW_H_
#define QUILLDESK_SETTINGS_LIBRARY_PROPERTIES_SETTINGS_VIEW_H_

#include "settings/library/library_settings_pane.h"

#include <QList>

class QCheckBox;

namespace qd {

class PropertiesSettingsView : public LibrarySettingsPane {
  Q_OBJECT

 public:
  struct Switch {
    QString label;
    QString attribute;
  };
  // In the order shown.
  static const QList<Switch>& switches();

  explicit PropertiesSettingsView(const std::shared_ptr<VXLedraLibrary>& library, QWidget* parent = nullptr);

  // The switch of an attribute; nullptr for one not shown.
  QCheckBox* switchFor(const QString& attribute) const;
  const QList<QCheckBox*>& checkBoxes() const { return boxes_; }

 protected:
  void showSettings(const SettingsSchema& settings) override;

 private:
  QList<QCheckBox*> boxes_;  // in the order of switches()
};

}  // namespace qd

#endif  // QUILLDESK_SETTINGS_LIBRARY_PROPERTIES_SETTINGS_VIEW_H_
