/*
 * Builds the templates pane from one table that links each settings key to its field, sample
 * label, reset button and reset slot. Loading the view creates the form; viewDidLoad then fills
 * the token palette and walks the table to bind the fields and connect the buttons. The lookups by
 * key walk the same table, so a new template needs a row here, widgets in the form and a reset
 * slot. Resets go through the base class, which writes the default to the settings record.
 */
#include "settings/templates/vx_settings_export.h"

#include "model/tokens/standard_tokens.h"
#include "settings/tokens/vx_token_settings_field.h"
#include "ui_vx_settings_export.h"
#include "uikit/form_loading.h"

#include <QVBoxLayout>

namespace qd {

namespace {

// Holds pointers to members instead of widgets, so one constant table serves each pane: a row is
// applied to the form of the instance at hand with ->*.
struct TemplateRow {
  const char* key;
  VXTokenSettingsField* Ui::VXSettingsExport::*field;
  QLabel* Ui::VXSettingsExport::*sample;
  QToolButton* Ui::VXSettingsExport::*reset;
  void (VXSettingsExport::*resetAction)();
};

// The keys are repeated as literals in the doReset slots below; a row's key and the key its slot
// resets must stay equal, or the button would reset another template.
const TemplateRow kRows[] = {
    {"sTemplateExport", &Ui::VXSettingsExport::exportField, &Ui::VXSettingsExport::exportSample,
     &Ui::VXSettingsExport::exportReset, &VXSettingsExport::doResetFileTemplate},
    {"sTemplatePDFTopLeft", &Ui::VXSettingsExport::topLeftField, &Ui::VXSettingsExport::topLeftSample,
     &Ui::VXSettingsExport::topLeftReset, &VXSettingsExport::doResetTopLeftCorner},
    {"sTemplatePDFTopRight", &Ui::VXSettingsExport::topRightField, &Ui::VXSettingsExport::topRightSample,
     &Ui::VXSettingsExport::topRightReset, &VXSettingsExport::doResetTopRightCorner},
    {"sTemplatePDFBottomLeft", &Ui::VXSettingsExport::bottomLeftField, &Ui::VXSettingsExport::bottomLeftSample,
     &Ui::VXSettingsExport::bottomLeftReset, &VXSettingsExport::doResetBottomLeftCorner},
    {"sTemplatePDFBottomRight", &Ui::VXSettingsExport::bottomRightField, &Ui::VXSettingsExport::bottomRightSample,
     &Ui::VXSettingsExport::bottomRightReset, &VXSettingsExport::doResetBottomRightCorner},
    {"sTemplateBankReason", &Ui::VXSettingsExport::reasonField, &Ui::VXSettingsExport::reasonSample,
     &Ui::VXSettingsExport::reasonReset, &VXSettingsExport::doResetReason},
};

}  // namespace

VXSettingsExport::VXSettingsExport(QObject* parent) : TemplateSettingsPane(parent) {}

VXSettingsExport::~VXSettingsExport() = default;

QWidget* VXSettingsExport::loadView() {
  auto* view = new QWidget;
  // Until this runs ui_ is null, which is why the accessors below test it before they reach for a
  // widget.
  ui_ = std::make_unique<Ui::VXSettingsExport>();
  ui_->setupUi(view);
  finishFormLoad(view);
  return view;
}

void VXSettingsExport::viewDidLoad() {
  Template palette;
  for (const TokenPtr& token : standardTokens()) {
    // Puts a space between neighbouring tokens but none before the first: three tokens give five
    // elements, token, space, token, space, token.
    if (!palette.empty()) palette.emplace_back(QStringLiteral(" "));
    palette.emplace_back(token);
  }
  ui_->tokenTemplateField->setTemplateValue(palette);
  for (const TemplateRow& row : kRows) {
    // The key is plain ASCII, so the Latin-1 conversion gives exactly the text that the lookups
    // compare with.
    bindTemplateField(ui_.get()->*row.field, ui_.get()->*row.sample, QString::fromLatin1(row.key));
    connect(ui_.get()->*row.reset, &QToolButton::clicked, this, row.resetAction);
  }
}

VXTokenSettingsReadOnlyField* VXSettingsExport::tokenTemplateField() const {
  return ui_ ? ui_->tokenTemplateField : nullptr;
}

VXTokenSettingsField* VXSettingsExport::fieldForKey(const QString& key) const {
  for (const TemplateRow& row : kRows) {
    // Gives null both for an unknown key and for a known key before the view is loaded.
    if (ui_ && key == QLatin1String(row.key)) return ui_.get()->*row.field;
  }
  return nullptr;
}

QLabel* VXSettingsExport::sampleForKey(const QString& key) const {
  for (const TemplateRow& row : kRows) {
    if (ui_ && key == QLatin1String(row.key)) return ui_.get()->*row.sample;
  }
  return nullptr;
}

void VXSettingsExport::doResetFileTemplate() { resetTemplate(QStringLiteral("sTemplateExport")); }
void VXSettingsExport::doResetTopLeftCorner() { resetTemplate(QStringLiteral("sTemplatePDFTopLeft")); }
void VXSettingsExport::doResetTopRightCorner() { resetTemplate(QStringLiteral("sTemplatePDFTopRight")); }
void VXSettingsExport::doResetBottomLeftCorner() { resetTemplate(QStringLiteral("sTemplatePDFBottomLeft")); }
void VXSettingsExport::doResetBottomRightCorner() { resetTemplate(QStringLiteral("sTemplatePDFBottomRight")); }
void VXSettingsExport::doResetReason() { resetTemplate(QStringLiteral("sTemplateBankReason")); }

// The controller is a QObject child of this widget and is deleted with it, so the plain pointer
// needs no delete. Adding the pane to the layout makes this widget its parent as well.
TemplatesSettingsView::TemplatesSettingsView(QWidget* parent) : QWidget(parent), controller_(new VXSettingsExport(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(8);
  QWidget* pane = controller_->view();
  pane->setFixedHeight(kPaneHeight);
  layout->addWidget(pane, 0, Qt::AlignVCenter);
}

}  // namespace qd
