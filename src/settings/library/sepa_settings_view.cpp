/*
 * Builds the three account fields from a local table of label, prompt and attribute. Each field's
 * object name is the key under which the edit handler writes and showSettings reads.
 */
#include "settings/library/sepa_settings_view.h"

#include "uikit/localize.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

namespace qd {

SepaSettingsView::SepaSettingsView(const std::shared_ptr<VXLedraLibrary>& library, QWidget* parent)
    : LibrarySettingsPane(library, parent) {
  auto* layout = new QFormLayout(this);
  layout->setRowWrapPolicy(QFormLayout::WrapLongRows);
  auto* description = new QLabel(localize(QStringLiteral("s.banking.description")), this);
  description->setWordWrap(true);
  QFont small = description->font();
  small.setPointSize(11);
  description->setFont(small);
  description->setForegroundRole(QPalette::PlaceholderText);
  layout->addRow(description);
  // The order of these rows is fixed by the accessors, which pick fields by position: 0 is the
  // name, 1 the IBAN, 2 the BIC.
  const struct {
    const char* label;
    const char* prompt;
    const char* attribute;
  } rows[] = {{"s.banking.name", "s.banking.namePlaceholder", "sSepaDebitorName"},
              {"IBAN", "s.banking.ibanPlaceholder", "sSepaDebitorIBAN"},
              {"BIC", "s.banking.bicPlaceholder", "sSepaDebitorBIC"}};
  for (const auto& row : rows) {
    auto* field = new QLineEdit(this);
    field->setObjectName(QLatin1String(row.attribute));
    field->setPlaceholderText(localize(QLatin1String(row.prompt)));
    layout->addRow(localize(QLatin1String(row.label)), field);
    fields_.append(field);
    // Typing emits textEdited but setText does not, so filling a field from the record stores
    // nothing.
    connect(field, &QLineEdit::textEdited, this, [this, attribute = field->objectName()](const QString& text) {
      if (const std::shared_ptr<SettingsSchema> record = settings()) record->setValue(attribute, text);
    });
  }
  followSettings();
}

void SepaSettingsView::showSettings(const SettingsSchema& settings) {
  for (QLineEdit* field : fields_) {
    const Value value = settings.value(field->objectName());
    // A stored value of another type also shows as empty text; it stays in the record until the
    // user edits the field.
    const QString text = value.isString() ? value.toString() : QString();
    // A local edit comes back here through the observer. As setText moves the cursor to the end,
    // rewriting equal text would make it jump while the user types in the middle of a name.
    if (field->text() != text) field->setText(text);  // leaves the cursor of an unchanged field
  }
}

}  // namespace qd
