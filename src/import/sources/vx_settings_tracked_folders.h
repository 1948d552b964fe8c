// VXSettingsTrackedFolders: the settings pane of this device's watched folders. It adds a
// folder (chosen in a folder dialog), removes the selected ones, opens one in the file
// manager on double-click, switches delete-after-import, which is offered only where it
// cannot trash files the user keeps there, and opens the help page on watched folders.
//
// Main thread.

#ifndef QUILLDESK_IMPORT_SOURCES_VX_SETTINGS_TRACKED_FOLDERS_H_
#define QUILLDESK_IMPORT_SOURCES_VX_SETTINGS_TRACKED_FOLDERS_H_

#include "model/schema_classes.h"
#include "platform/kit/notification_center.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QTableWidget;

namespace qd {

class VXLedraLibrary;
class VXSources;

class VXSettingsTrackedFolders : public QWidget {
  Q_OBJECT

 public:
  // Gives the folder to add, or an empty text when the user cancelled.
  using FolderChooser = std::function<QString(QWidget* parent)>;

  explicit VXSettingsTrackedFolders(std::shared_ptr<VXLedraLibrary> library, QWidget* parent = nullptr);
  ~VXSettingsTrackedFolders() override;

  void setFolderChooser(FolderChooser chooser) { chooser_ = std::move(chooser); }
  void doAddSource();
  void doRemoveSource();
  // The help page on watched folders, in the browser.
  void doOpenHelp();
  void doDoubleClick();
  // Fetches the folders again.
  void reload();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  std::shared_ptr<VXSources> sources() const;
  void setDeleteAfterImport(int row, bool on);

  std::weak_ptr<VXLedraLibrary> library_;
  QTableWidget* table_;
  std::vector<std::shared_ptr<SourceSchema>> rows_;  // the table's rows, in order
  FolderChooser chooser_;
  NotificationCenter::ObserverId observer_ = 0;
  bool filling_ = false;
};

}  // namespace qd

#endif  // QUILLDESK_IMPORT_SOURCES_VX_SETTINGS_TRACKED_FOLDERS_H_
