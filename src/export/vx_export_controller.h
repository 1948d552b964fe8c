// VXExportController: the export window, in which the user chooses the outputs of a batch
// export, their variants and the export columns before the export starts.
//
// The window is a dialog from its form. Its switches are bound to this device's record of
// the library (each change stored at once) and the PDF mode to the user defaults; the
// embedded column table edits the export columns, which both closing buttons store. Start
// is enabled while canExport() holds. Main thread only.

#ifndef QUILLDESK_EXPORT_VX_EXPORT_CONTROLLER_H_
#define QUILLDESK_EXPORT_VX_EXPORT_CONTROLLER_H_

#include "export/vx_columns_config_view_controller.h"
#include "uikit/vx_window.h"
#include "uikit/vx_window_controller.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>

namespace qd {

class LocalSchema;

// The help page of the export: the user default, else the program's own page.
inline const QString kExportHelpUrlKey = QStringLiteral("ExportHelpURL");

class VXExportController : public VXWindowController, public VXColumnsConfigDelegate {
  Q_OBJECT

 public:
  // Builds the window for the library, which must be current (the column table takes it).
  explicit VXExportController(const std::shared_ptr<VXLedraLibrary>& library, QObject* parent = nullptr);
  ~VXExportController() override;

  QDialog* dialog() const { return dialog_; }
  VXColumnsConfigViewController* colConfigController() const { return colConfigController_.get(); }
  // This device's record; null without an open library.
  std::shared_ptr<LocalSchema> local() const;
  // True while at least one output switch is on.
  bool canExport() const;

  // Shows the window modal to parent's window; done gets 1 for Start, 0 for Cancel (also
  // Escape or closing the window), once.
  void beginSheet(QWidget* parent, std::function<void(int response)> done);

  // Stores the column table's configuration in this device's record.
  void update();
  void didChangeColConfig(const ValueArray& columns) override;

 public Q_SLOTS:
  void doStartExport();
  void doCancel();
  void doHelp();
  void doOpenSettings() {}

 Q_SIGNALS:
  void canExportChanged(bool canExport);

 private:
  void bindSwitches();
  void setSwitch(const QString& key, bool on);
  void endSheet(int response);

  QPointer<QDialog> dialog_;
  std::unique_ptr<VXColumnsConfigViewController> colConfigController_;
  std::function<void(int)> done_;
};

}  // namespace qd

#endif  // QUILLDESK_EXPORT_VX_EXPORT_CONTROLLER_H_
