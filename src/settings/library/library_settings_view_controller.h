// LibrarySettingsViewController: the library's settings form, shown by the library window in
// place of the document list. A scrolling column, centred and at most 600 px wide (narrower
// with the window), holds the title and seven sections; every control writes into the
// library's shared settings record as the user changes it: there is no OK, cancel or apply.
// Without a library the controller shows an empty view. Main thread only.

#ifndef QUILLDESK_SETTINGS_LIBRARY_LIBRARY_SETTINGS_VIEW_CONTROLLER_H_
#define QUILLDESK_SETTINGS_LIBRARY_LIBRARY_SETTINGS_VIEW_CONTROLLER_H_

#include "uikit/vx_view_controller.h"

#include <QPointer>

class QScrollArea;

namespace qd {

class FeaturesSettingsView;
class GeneralSettingsView;
class ObservedFoldersSettingsView;
class PropertiesSettingsView;
class ReferenceFoldersSettingsView;
class SepaSettingsView;
class VXSettingsExport;

// The form itself; the sections keep to the column.
class LibrarySettingsView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kColumnWidth = 600;
  explicit LibrarySettingsView(const std::shared_ptr<VXLedraLibrary>& library, QWidget* parent = nullptr);
  ~LibrarySettingsView() override;

  QWidget* column() const { return column_; }
  QScrollArea* scrollArea() const { return scroll_; }
  GeneralSettingsView* general() const { return general_; }
  FeaturesSettingsView* features() const { return features_; }
  PropertiesSettingsView* properties() const { return properties_; }
  ObservedFoldersSettingsView* observedFolders() const { return observedFolders_; }
  SepaSettingsView* sepa() const { return sepa_; }

 private:
  QScrollArea* scroll_;
  QWidget* column_;
  GeneralSettingsView* general_;
  FeaturesSettingsView* features_;
  ReferenceFoldersSettingsView* reference_;
  PropertiesSettingsView* properties_;
  ObservedFoldersSettingsView* observedFolders_;
  SepaSettingsView* sepa_;
  std::unique_ptr<VXSettingsExport> templates_;
};

class LibrarySettingsViewController : public VXViewController {
  Q_OBJECT

 public:
  using VXViewController::VXViewController;

  // The form; nullptr before the view is loaded or without a library.
  LibrarySettingsView* form() const { return form_; }

 protected:
  QWidget* loadView() override;

 private:
  QPointer<LibrarySettingsView> form_;
};

}  // namespace qd

#endif  // QUILLDESK_SETTINGS_LIBRARY_LIBRARY_SETTINGS_VIEW_CONTROLLER_H_
