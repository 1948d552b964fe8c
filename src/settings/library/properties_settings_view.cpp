/*
 * Shows a check box for each entry of a fixed table that pairs a label with a settings attribute.
 * The constructor names each box after its attribute, and showSettings and switchFor use that name
 * to link box and value.
 */
#include "settings/library/properties_settings_view.h"

#include "uikit/localize.h"

#include <QCheckBox>
#include <QVBoxLayout>

namespace qd {

const QList<PropertiesSettingsView::Switch>& PropertiesSettingsView::switches() {
  // Built once, on the first call. The attribute serves as record key and as object name, so it
  // must be unique in the table.
  static const QList<Switch> all = {
      {QStringLiteral("Reference"), QStringLiteral("sShowReference")},
      {QStringLiteral("Title"), QStringLiteral("sShowTitle")},
      {QStringLiteral("Tax"), QStringLiteral("sShowTax")},
      {QStringLiteral("Contact"), QStringLiteral("sShowContact")},
      {QStringLiteral("Category"), QStringLiteral("sShowCategory")},
      {QStringLiteral("Tags"), QStringLiteral("sShowTag")},
      {QStringLiteral("Notes"), QStringLiteral("sShowNotes")},
      {QStringLiteral("Payment"), QStringLiteral("sShowPayment")},
      {QStringLiteral("Banking"), QStringLiteral("sShowBank")},
  };
  return all;
}

PropertiesSettingsView::PropertiesSettingsView(const std::shared_ptr<VXLedraLibrary>& library, QWidget* parent)
    : LibrarySettingsPane(library, parent) {
  auto* layout = new QVBoxLayout(this);
  for (const Switch& shown : switches()) {
    auto* box = new QCheckBox(localize(shown.label), this);
    box->setObjectName(shown.attribute);
    layout->addWidget(box);
    boxes_.append(box);
    // Setting a box with setChecked does not emit clicked, so only a click writes. The record is
    // fetched at that moment; once the library has gone, the click stores nothing.
    connect(box, &QCheckBox::clicked, this, [this, attribute = shown.attribute](bool on) {
      if (const std::shared_ptr<SettingsSchema> record = settings()) record->setValue(attribute, on);
    });
  }
  // Must follow the loop, since it calls showSettings at once and that goes through boxes_.
  followSettings();
}

QCheckBox* PropertiesSettingsView::switchFor(const QString& attribute) const {
  // Names are compared exactly, case included: "sShowTax" gives the third box.
  for (QCheckBox* box : boxes_) {
    if (box->objectName() == attribute) return box;
  }
  return nullptr;
}

void PropertiesSettingsView::showSettings(const SettingsSchema& settings) {
  for (QCheckBox* box : boxes_) box->setChecked(settings.flag(box->objectName()));
}

}  // namespace qd
