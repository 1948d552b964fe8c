// VXSettingsReference: the reference-number pane: the template field of sTemplateReference, its
// reset to the bare counter and the palette of Counter and Current Date.
// ReferenceFoldersSettingsView puts the counter field above it.
//
// The counter is stored only when the typed text is a whole number within 64 bits (an
// optional sign, then digits), on Return or when the field loses focus. Anything else is
// refused: nothing is stored and the field shows the stored counter again with a hint, so a
// typo never restarts the numbering on every device.

#ifndef QUILLDESK_SETTINGS_TEMPLATES_VX_SETTINGS_REFERENCE_H_
#define QUILLDESK_SETTINGS_TEMPLATES_VX_SETTINGS_REFERENCE_H_

#include "settings/templates/template_settings_pane.h"

#include <QWidget>

#include <cstdint>
#include <optional>

class QLabel;
class QLineEdit;

namespace Ui {
class VXSettingsReference;
}

namespace qd {

class VXTokenSettingsReadOnlyField;

// The counter a typed text stands for; none unless it is [+-]digits within the int64 range.
std::optional<int64_t> parseReferenceCounter(const QString& text);

class VXSettingsReference : public TemplateSettingsPane {
  Q_OBJECT

 public:
  explicit VXSettingsReference(QObject* parent = nullptr);
  ~VXSettingsReference() override;

  VXTokenSettingsField* templateField() const;
  VXTokenSettingsReadOnlyField* referenceSamples() const;

 public Q_SLOTS:
  void doReset();

 protected:
  QWidget* loadView() override;
  void viewDidLoad() override;

 private:
  std::unique_ptr<Ui::VXSettingsReference> ui_;
};

class ReferenceFoldersSettingsView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kPaneHeight = 101;
  explicit ReferenceFoldersSettingsView(QWidget* parent = nullptr);
  ~ReferenceFoldersSettingsView() override;

  VXSettingsReference* controller() const { return controller_; }
  QLineEdit* counterField() const { return counter_; }
  QLabel* counterHint() const { return hint_; }

 private:
  void commitCounter();
  void showCounter();

  VXSettingsReference* controller_;
  QLineEdit* counter_;
  QLabel* hint_;
  std::unique_ptr<SettingsRecordObserver> observer_;
};

}  // namespace qd

#endif  // QUILLDESK_SETTINGS_TEMPLATES_VX_SETTINGS_REFERENCE_H_
