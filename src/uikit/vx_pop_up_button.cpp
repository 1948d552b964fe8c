/*
 * Swaps items titled "---" for real separators when the form is complete and again at each opening
 * of the list, so items added in between are caught too.
 */
#include "uikit/vx_pop_up_button.h"

namespace qd {

namespace {
const QString kSeparatorTitle = QStringLiteral("---");
}  // namespace

VXPopUpButton::VXPopUpButton(QWidget* parent) : QComboBox(parent) { setFocusPolicy(Qt::StrongFocus); }

bool VXPopUpButton::isSeparator(const QComboBox* box, int index) {
  // How QComboBox marks the separators it inserts.
  return box->itemData(index, Qt::AccessibleDescriptionRole).toString() == QLatin1String("separator");
}

void VXPopUpButton::menuNeedsUpdate() {
  for (int index = 0; index < count(); ++index) {
    if (isSeparator(this, index) || itemText(index) != kSeparatorTitle) continue;
    const bool wasCurrent = index == currentIndex();
    removeItem(index);
    insertSeparator(index);
    // QComboBox picks another current item when the current one is removed, so the choice is
    // cleared instead.
    if (wasCurrent) setCurrentIndex(-1);
  }
}

void VXPopUpButton::showPopup() {
  menuNeedsUpdate();
  QComboBox::showPopup();
}

}  // namespace qd
