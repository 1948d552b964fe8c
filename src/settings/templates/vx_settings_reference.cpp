/*
 * Shows the reference template and, above it, the counter the user can edit. The pane binds its
 * template field through the base class, while the hosting view handles the counter itself with
 * its own observer on the same settings record. A typed counter is trimmed, parsed and written to
 * the record; the observer then reports the key and the field is filled again from the stored
 * value. Without a library there is no observer, so the counter stays blank and edits are not
 * stored.
 */
#include "settings/templates/vx_settings_reference.h"

#include "library/vx_ledra_library.h"
#include "model/tokens/standard_tokens.h"
#include "settings/tokens/vx_token_settings_field.h"
#include "ui_vx_settings_reference.h"
#include "uikit/form_loading.h"
#include "uikit/localize.h"

#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace qd {

namespace {

const QString kCounterKey = QStringLiteral("sReferenceCounter");
const QString kTemplateKey = QStringLiteral("sTemplateReference");

}  // namespace

std::optional<int64_t> parseReferenceCounter(const QString& text) {
  // Rules out texts such as "", "4.2", "1 000" or "12a" before the conversion; one sign at the
  // front is allowed.
  static const QRegularExpression kWholeNumber(QStringLiteral("^[+-]?[0-9]+$"));
  if (!kWholeNumber.match(text).hasMatch()) return std::nullopt;
  bool ok = false;
  // Drops a leading plus, so "+42" is converted as "42". The conversion still fails outside 64
  // bits: "9223372036854775808" is one above the maximum and gives none.
  const qlonglong value = (text.startsWith(QLatin1Char('+')) ? text.mid(1) : text).toLongLong(&ok);
  return ok ? std::optional<int64_t>(value) : std::nullopt;
}

VXSettingsReference::VXSettingsReference(QObject* parent) : TemplateSettingsPane(parent) {}

VXSettingsReference::~VXSettingsReference() = default;

QWidget* VXSettingsReference::loadView() {
  auto* view = new QWidget;
  ui_ = std::make_unique<Ui::VXSettingsReference>();
  ui_->setupUi(view);
  finishFormLoad(view);
  return view;
}

void VXSettingsReference::viewDidLoad() {
  Template palette;
  for (const TokenPtr& token : referenceTokens()) palette.emplace_back(token);
  ui_->referenceSamples->setTemplateValue(palette);
  // No sample label is passed, so the base class skips the sample for this slot.
  bindTemplateField(ui_->referenceField, nullptr, kTemplateKey);
  connect(ui_->referenceReset, &QToolButton::clicked, this, &VXSettingsReference::doReset);
}

VXTokenSettingsField* VXSettingsReference::templateField() const { return ui_ ? ui_->referenceField : nullptr; }

VXTokenSettingsReadOnlyField* VXSettingsReference::referenceSamples() const {
  return ui_ ? ui_->referenceSamples : nullptr;
}

void VXSettingsReference::doReset() { resetTemplate(kTemplateKey); }

ReferenceFoldersSettingsView::ReferenceFoldersSettingsView(QWidget* parent)
    : QWidget(parent),
      controller_(new VXSettingsReference(this)),
      counter_(new QLineEdit(this)),
      hint_(new QLabel(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(8);
  auto* label = new QLabel(localize(QStringLiteral("s.referenceCountLabel")), this);
  label->setBuddy(counter_);
  counter_->setObjectName(QStringLiteral("referenceCounter"));
  hint_->setObjectName(QStringLiteral("referenceCounterHint"));
  hint_->setVisible(false);
  layout->addWidget(label);
  layout->addWidget(counter_);
  layout->addWidget(hint_);
  QWidget* pane = controller_->view();
  pane->setFixedHeight(kPaneHeight);
  layout->addWidget(pane);
  // The controller finds the library, so this has to follow its creation; the observer made here
  // is also what showCounter and commitCounter get the record from.
  if (const std::shared_ptr<VXLedraLibrary> library = controller_->library(); library && library->moc()) {
    observer_ = std::make_unique<SettingsRecordObserver>(*library->moc());
    connect(observer_.get(), &SettingsRecordObserver::settingsChanged, this, [this](const QStringList& keys, bool) {
      // An empty list stands for a change of the whole record, so it has to refresh the counter
      // too.
      if (keys.isEmpty() || keys.contains(kCounterKey)) showCounter();
    });
  }
  connect(counter_, &QLineEdit::editingFinished, this, &ReferenceFoldersSettingsView::commitCounter);
  // The observer reports later changes only, so the first value is filled in here.
  showCounter();
}

ReferenceFoldersSettingsView::~ReferenceFoldersSettingsView() = default;

void ReferenceFoldersSettingsView::showCounter() {
  const std::shared_ptr<SettingsSchema> settings = observer_ ? observer_->record() : nullptr;
  // A record without an integer under the key shows 0; no record at all shows an empty field.
  counter_->setText(settings ? QString::number(settings->value(kCounterKey).asInt().value_or(0)) : QString());
}

void ReferenceFoldersSettingsView::commitCounter() {
  const std::shared_ptr<SettingsSchema> settings = observer_ ? observer_->record() : nullptr;
  if (!settings) return;
  const std::optional<int64_t> counter = parseReferenceCounter(counter_->text().trimmed());
  // Also hides the hint of an earlier refused entry once a valid number is committed.
  hint_->setVisible(!counter);
  if (!counter) {
    hint_->setText(localize(QStringLiteral("The counter takes a whole number, such as 42.")));
    // Puts the stored number back over the refused text, so leaving the field later doesn't parse
    // that text again.
    showCounter();
    return;
  }
  // Leaving the field finishes editing even when nothing was typed, so an equal value is not
  // written again. A counter that was never set differs from 0, so committing 0 stores it.
  if (settings->value(kCounterKey).asInt() != counter) settings->setValue(kCounterKey, *counter);
}

}  // namespace qd
