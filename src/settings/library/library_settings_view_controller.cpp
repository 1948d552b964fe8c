/*
 * Builds the library settings form as one scrolling column. The controller's loadView makes the
 * form only when both the library and its object context exist, because the form's constructor
 * dereferences them untested. The constructor fetches the settings record, sets up the scroll area
 * and column, then creates the section bodies and boxes each through addSection. After that the
 * sections work by themselves and the form merely gives access to them.
 */
#include "settings/library/library_settings_view_controller.h"

#include "foundation/logger.h"
#include "library/vx_ledra_library.h"
#include "model/settings_schema.h"
#include "settings/library/features_settings_view.h"
#include "settings/library/general_settings_view.h"
#include "settings/library/observed_folders_settings_view.h"
#include "settings/library/properties_settings_view.h"
#include "settings/library/sepa_settings_view.h"
#include "settings/templates/vx_settings_export.h"
#include "settings/templates/vx_settings_reference.h"
#include "uikit/localize.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace qd {

namespace {

// The untranslated key becomes the object name, so a section can be found whatever the language.
// The layouts reparent box and body, which is why the sections can be created without a parent.
void addSection(QVBoxLayout* column, const QString& headerKey, QWidget* body) {
  auto* section = new QGroupBox(localize(headerKey));
  section->setObjectName(headerKey);
  auto* layout = new QVBoxLayout(section);
  layout->addWidget(body);
  column->addWidget(section);
}

}  // namespace

LibrarySettingsView::LibrarySettingsView(const std::shared_ptr<VXLedraLibrary>& library, QWidget* parent)
    : QWidget(parent), scroll_(new QScrollArea(this)), column_(new QWidget) {
  const std::shared_ptr<SettingsSchema> settings = SettingsSchema::qySingletonWithMoc(*library->moc());
  LumoLogger::log().info(QStringLiteral("LibrarySettingsView: SettingsSchema %1").arg(settings->uid()));

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(scroll_);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scroll_->setFrameShape(QFrame::NoFrame);

  auto* content = new QWidget;
  auto* row = new QHBoxLayout(content);
  // With stretch factors 1, 100 and 1 the column gets nearly the whole width until it reaches its
  // maximum; the side stretches then share the rest equally. A row 1000 px wide leaves about 200
  // px on each side.
  row->addStretch(1);
  row->addWidget(column_, 100);
  row->addStretch(1);
  column_->setObjectName(QStringLiteral("librarySettingsColumn"));
  column_->setMaximumWidth(kColumnWidth);
  column_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

  auto* column = new QVBoxLayout(column_);
  auto* title = new QLabel(localize(QStringLiteral("s.library.title")), column_);
  title->setObjectName(QStringLiteral("librarySettingsTitle"));
  QFont large = title->font();
  large.setPointSizeF(large.pointSizeF() * 2);
  large.setBold(true);
  title->setFont(large);
  title->setWordWrap(true);
  column->addWidget(title);

  general_ = new GeneralSettingsView(library);
  features_ = new FeaturesSettingsView(library);
  reference_ = new ReferenceFoldersSettingsView;
  properties_ = new PropertiesSettingsView(library);
  observedFolders_ = new ObservedFoldersSettingsView(library);
  sepa_ = new SepaSettingsView(library);
  // Held by unique_ptr because only its view joins the widget tree. As a member it is destroyed
  // before the QWidget base deletes the remaining children.
  templates_ = std::make_unique<VXSettingsExport>();
  addSection(column, QStringLiteral("s.general"), general_);
  addSection(column, QStringLiteral("s.featureSection"), features_);
  addSection(column, QStringLiteral("s.referenceSection"), reference_);
  addSection(column, QStringLiteral("s.props"), properties_);
  addSection(column, QStringLiteral("s.observedFolders"), observedFolders_);
  addSection(column, QStringLiteral("s.banking"), sepa_);
  addSection(column, QStringLiteral("Templates"), templates_->view());
  // Takes up spare height, so the sections stay together at the top of a tall window.
  column->addStretch();
  // Comes last because QScrollArea expects the widget's layout to be in place; it also takes
  // ownership of content.
  scroll_->setWidget(content);
}

// Defaulted here, where VXSettingsExport is a complete type, as the unique_ptr member needs for
// its deletion.
LibrarySettingsView::~LibrarySettingsView() = default;

QWidget* LibrarySettingsViewController::loadView() {
  const std::shared_ptr<VXLedraLibrary> library = this->library();
  if (!library || !library->moc()) return new QWidget;
  form_ = new LibrarySettingsView(library);
  return form_;
}

}  // namespace qd
