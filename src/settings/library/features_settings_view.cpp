/*
 * Puts two combo boxes over the library's settings record, one for a page count and one for the
 * date order. showSettings carries the record into the boxes, and their activated handlers carry a
 * user's choice back. Each handler fetches the record anew and drops the choice when there is
 * none.
 */
#include "settings/library/features_settings_view.h"

#include "settings/library/general_settings_view.h"
#include "uikit/localize.h"

#include <QComboBox>
#include <QFormLayout>

namespace qd {

namespace {

const QString kMonthFirstKey = QStringLiteral("sFeatureDateFormatMDY");

}  // namespace

FeaturesSettingsView::FeaturesSettingsView(const std::shared_ptr<VXLedraLibrary>& library, QWidget* parent)
    : LibrarySettingsPane(library, parent), pages_(numberPicker(1, 5, this)), dateOrder_(new QComboBox(this)) {
  auto* layout = new QFormLayout(this);
  layout->setRowWrapPolicy(QFormLayout::WrapLongRows);
  pages_->setObjectName(QStringLiteral("featurePages"));
  dateOrder_->setObjectName(QStringLiteral("featureDateOrder"));
  // The width follows the minimum length set below, so long translated entries do not widen the
  // pane.
  dateOrder_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  dateOrder_->setMinimumContentsLength(12);
  // showSettings selects these two by position, so true must stay at index 0 and false at index 1.
  dateOrder_->addItem(localize(QStringLiteral("s.featureDateFormatMDYOption")), true);
  dateOrder_->addItem(localize(QStringLiteral("s.featureDateFormatDMYOption")), false);
  layout->addRow(localize(QStringLiteral("s.featurePagesLabel")), pages_);
  layout->addRow(localize(QStringLiteral("s.featureDateFormatMDYLabel")), dateOrder_);
  connect(pages_, &QComboBox::activated, this, [this](int index) {
    // The numbers start at 1, so index 2 stores 3 pages.
    if (const std::shared_ptr<SettingsSchema> record = settings()) record->setQyFeaturePages(index + 1);
  });
  connect(dateOrder_, &QComboBox::activated, this, [this](int index) {
    const std::shared_ptr<SettingsSchema> record = settings();
    const bool monthFirst = dateOrder_->itemData(index).toBool();
    // Picking the entry already in force writes nothing to the record.
    if (record && record->flag(kMonthFirstKey) != monthFirst) record->setValue(kMonthFirstKey, monthFirst);
  });
  followSettings();
}

void FeaturesSettingsView::showSettings(const SettingsSchema& settings) {
  // A stored 7 becomes index 6, beyond the five entries, and clears the selection.
  showNumber(pages_, 1, settings.qyFeaturePages());
  dateOrder_->setCurrentIndex(settings.flag(kMonthFirstKey) ? 0 : 1);
}

}  // namespace qd
