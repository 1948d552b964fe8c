/*
 * Passes record changes on to the widgets of a pane: the observer's signal runs refresh, which
 * fetches the record through settings and hands it to the subclass's showSettings.
 */
#include "settings/library/library_settings_pane.h"

#include "library/vx_ledra_library.h"
#include "platform/store/object_context.h"

#include <QList>
#include <QPointer>

namespace qd {

LibrarySettingsPane::LibrarySettingsPane(const std::shared_ptr<VXLedraLibrary>& library, QWidget* parent)
    : QWidget(parent), library_(library), observer_(std::make_unique<SettingsRecordObserver>(*library->moc())) {
  observer_->record();  // made and saved now when the library has none
}

LibrarySettingsPane::~LibrarySettingsPane() = default;

std::shared_ptr<SettingsSchema> LibrarySettingsPane::settings() const {
  return library_.expired() ? nullptr : observer_->record();
}

void LibrarySettingsPane::followSettings() {
  connect(observer_.get(), &SettingsRecordObserver::settingsChanged, this, [this] { refresh(); });
  // This first call reaches the subclass's showSettings, so the widgets must already exist; during
  // the base constructor the override could not be reached.
  refresh();
}

void LibrarySettingsPane::refresh() {
  const std::shared_ptr<SettingsSchema> record = settings();
  if (!record) return;
  // Showing may replace widgets (the rate capsules): only those still there are unblocked.
  QList<QPointer<QWidget>> blocked;
  for (QWidget* widget : findChildren<QWidget*>()) {
    // A widget that was already blocked stays out of the list, so refresh does not end a block set
    // elsewhere.
    if (!widget->signalsBlocked()) {
      widget->blockSignals(true);
      blocked.append(widget);
    }
  }
  showSettings(*record);
  for (const QPointer<QWidget>& widget : blocked) {
    if (widget) widget->blockSignals(false);
  }
}

}  // namespace qd
