// VXSettingsExport: the templates pane. Six template fields (the export file name, the four
// corners of stamped PDFs, the bank transfer reason), each with its sample text and a reset to
// the default, and the palette of the tokens they may use. TemplatesSettingsView hosts it at
// its fixed height.

#ifndef QUILLDESK_SETTINGS_TEMPLATES_VX_SETTINGS_EXPORT_H_
#define QUILLDESK_SETTINGS_TEMPLATES_VX_SETTINGS_EXPORT_H_

#include "settings/templates/template_settings_pane.h"

#include <QWidget>

namespace Ui {
class VXSettingsExport;
}

namespace qd {

class VXTokenSettingsReadOnlyField;

class VXSettingsExport : public TemplateSettingsPane {
  Q_OBJECT

 public:
  explicit VXSettingsExport(QObject* parent = nullptr);
  ~VXSettingsExport() override;

  VXTokenSettingsReadOnlyField* tokenTemplateField() const;
  // The field of a template attribute (sTemplateExport, sTemplatePDFTopLeft, ...); null for others.
  VXTokenSettingsField* fieldForKey(const QString& key) const;
  QLabel* sampleForKey(const QString& key) const;

 public Q_SLOTS:
  void doResetFileTemplate();
  void doResetTopLeftCorner();
  void doResetTopRightCorner();
  void doResetBottomLeftCorner();
  void doResetBottomRightCorner();
  void doResetReason();

 protected:
  QWidget* loadView() override;
  void viewDidLoad() override;

 private:
  std::unique_ptr<Ui::VXSettingsExport> ui_;
};

// The pane as the library settings form shows it: centred, at a fixed height of 557.
class TemplatesSettingsView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kPaneHeight = 557;
  explicit TemplatesSettingsView(QWidget* parent = nullptr);
  VXSettingsExport* controller() const { return controller_; }

 private:
  VXSettingsExport* controller_;
};

}  // namespace qd

#endif  // QUILLDESK_SETTINGS_TEMPLATES_VX_SETTINGS_EXPORT_H_
