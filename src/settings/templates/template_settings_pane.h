// TemplateSettingsPane: what the template panes share. Each template field is bound to one
// template attribute of the library's shared settings record, with an optional label showing
// its sample text; the fields follow the record (local edits, other windows, sync) through one
// SettingsRecordObserver and write only what the user edits. Main thread only.

#ifndef QUILLDESK_SETTINGS_TEMPLATES_TEMPLATE_SETTINGS_PANE_H_
#define QUILLDESK_SETTINGS_TEMPLATES_TEMPLATE_SETTINGS_PANE_H_

#include "settings/tokens/settings_record_observer.h"
#include "uikit/vx_view_controller.h"

#include <QPointer>

#include <memory>
#include <vector>

class QLabel;

namespace qd {

class VXTokenSettingsField;

class TemplateSettingsPane : public VXViewController {
  Q_OBJECT

 public:
  using VXViewController::VXViewController;
  ~TemplateSettingsPane() override;

  // "s.templateTooltip", translated: the help tag of the fields.
  static QString tooltip();
  // The shared settings record of the pane's library; null without a library.
  std::shared_ptr<SettingsSchema> settings() const;

 protected:
  // Binds field (and sample, when given) to the template attribute key.
  void bindTemplateField(VXTokenSettingsField* field, QLabel* sample, const QString& key);
  // Stores the key's default template when the pane has a library and its record; else nothing.
  void resetTemplate(const QString& key);

 private:
  struct Slot {
    QPointer<VXTokenSettingsField> field;
    QPointer<QLabel> sample;
    QString key;
  };
  void observeSettings();
  void showSample(const Slot& slot) const;

  std::unique_ptr<SettingsRecordObserver> observer_;
  std::vector<Slot> slots_;
};

}  // namespace qd

#endif  // QUILLDESK_SETTINGS_TEMPLATES_TEMPLATE_SETTINGS_PANE_H_
