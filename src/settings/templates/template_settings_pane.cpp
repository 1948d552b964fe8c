/*
 * Ties template fields and their sample labels to the shared settings record. Binding a field
 * makes sure the observer exists, hands the field its record and key, and remembers both widgets
 * in a slot. From then on a change of the record travels through the observer to the slots it
 * concerns, which refresh the field and recompute the sample.
 */
#include "settings/templates/template_settings_pane.h"

#include "library/vx_ledra_library.h"
#include "model/tokens/standard_tokens.h"
#include "settings/tokens/template_transformers.h"
#include "settings/tokens/vx_token_settings_field.h"
#include "uikit/localize.h"

#include <QLabel>

namespace qd {

TemplateSettingsPane::~TemplateSettingsPane() = default;

QString TemplateSettingsPane::tooltip() { return localize(QStringLiteral("s.templateTooltip")); }

std::shared_ptr<SettingsSchema> TemplateSettingsPane::settings() const {
  if (observer_) return observer_->record();
  const std::shared_ptr<VXLedraLibrary> library = this->library();
  return library && library->moc() ? SettingsSchema::qySingletonWithMoc(*library->moc()) : nullptr;
}

void TemplateSettingsPane::observeSettings() {
  // Runs for each bound field but makes one observer; while there is no library, the next binding
  // tries again.
  if (observer_) return;
  const std::shared_ptr<VXLedraLibrary> library = this->library();
  if (!library || !library->moc()) return;
  observer_ = std::make_unique<SettingsRecordObserver>(*library->moc());
  connect(observer_.get(), &SettingsRecordObserver::settingsChanged, this, [this](const QStringList& keys, bool) {
    for (const Slot& slot : slots_) {
      // An empty key list means that the whole record changed, so each slot refreshes. The field
      // pointer turns null once its widget is destroyed.
      if (!slot.field || (!keys.isEmpty() && !keys.contains(slot.key))) continue;
      slot.field->refresh();
      showSample(slot);
    }
  });
}

void TemplateSettingsPane::bindTemplateField(VXTokenSettingsField* field, QLabel* sample, const QString& key) {
  observeSettings();
  const std::shared_ptr<SettingsSchema> record = settings();
  // Without a record the field gets no binding, yet its slot is still kept.
  field->bindTo(record ? std::optional(TokenFieldBinding{record, key}) : std::nullopt);
  slots_.push_back({field, sample, key});
  showSample(slots_.back());
}

void TemplateSettingsPane::resetTemplate(const QString& key) {
  if (!library()) return;
  const std::shared_ptr<SettingsSchema> record = settings();
  if (!record) return;
  // Only the record is written here; field and sample follow through the observer.
  record->setValue(key, defaultTemplateText(key));
}

void TemplateSettingsPane::showSample(const Slot& slot) const {
  if (!slot.sample) return;
  const std::shared_ptr<SettingsSchema> record = settings();
  const Value sample = record ? VXTokenTransformer().transformedValue(record->value(slot.key)) : Value();
  slot.sample->setText(sample.toString());
}

}  // namespace qd
