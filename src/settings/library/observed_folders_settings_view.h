// ObservedFoldersSettingsView: this device's watched folders of the library: an explanation
// and the watched-folders list, 200 px high, which adds folders through a folder chooser
// modal to the library window.

#ifndef QUILLDESK_SETTINGS_LIBRARY_OBSERVED_FOLDERS_SETTINGS_VIEW_H_
#define QUILLDESK_SETTINGS_LIBRARY_OBSERVED_FOLDERS_SETTINGS_VIEW_H_

#include "settings/library/library_settings_pane.h"

namespace qd {

class VXSettingsTrackedFolders;

class ObservedFoldersSettingsView : public LibrarySettingsPane {
  Q_OBJECT

 public:
  static constexpr int kFoldersHeight = 200;
  // The explanation's key, which is its German text.
  static QString explanationKey();

  explicit ObservedFoldersSettingsView(const std::shared_ptr<VXLedraLibrary>& library, QWidget* parent = nullptr);

  VXSettingsTrackedFolders* trackedFolders() const { return folders_; }
  // Asks for a folder in a dialog modal to parent's window; empty when cancelled.
  static QString chooseFolder(QWidget* parent);

 protected:
  void showSettings(const SettingsSchema&) override {}

 private:
  VXSettingsTrackedFolders* folders_;
};

}  // namespace qd

#endif  // QUILLDESK_SETTINGS_LIBRARY_OBSERVED_FOLDERS_SETTINGS_VIEW_H_
