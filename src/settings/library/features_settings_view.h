// FeaturesSettingsView: what the feature recognition of the library reads: the number of
// pages (1 to 5; a choice saves at once, a stored count no entry stands for selects none and
// stays) and whether an ambiguous date reads month first (written without saving).

#ifndef QUILLDESK_SETTINGS_LIBRARY_FEATURES_SETTINGS_VIEW_H_
#define QUILLDESK_SETTINGS_LIBRARY_FEATURES_SETTINGS_VIEW_H_

#include "settings/library/library_settings_pane.h"

class QComboBox;

namespace qd {

class FeaturesSettingsView : public LibrarySettingsPane {
  Q_OBJECT

 public:
  explicit FeaturesSettingsView(const std::shared_ptr<VXLedraLibrary>& library, QWidget* parent = nullptr);

  QComboBox* pagesPicker() const { return pages_; }
  // Entry 0: month before day; entry 1: day before month.
  QComboBox* dateOrderPicker() const { return dateOrder_; }

 protected:
  void showSettings(const SettingsSchema& settings) override;

 private:
  QComboBox* pages_;
  QComboBox* dateOrder_;
};

}  // namespace qd

#endif  // QUILLDESK_SETTINGS_LIBRARY_FEATURES_SETTINGS_VIEW_H_
