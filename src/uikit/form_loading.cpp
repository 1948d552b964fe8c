/*
 * Runs two passes over one list of widgets, so that every awakening finds the whole form
 * localised.
 */
#include "uikit/form_loading.h"

#include <QWidget>

#include "uikit/localize.h"

namespace qd {

void finishFormLoad(QWidget* root) {
  if (!root) return;
  QList<QWidget*> widgets{root};
  widgets += root->findChildren<QWidget*>();  // depth first, in child order
  for (QWidget* widget : widgets) {
    if (widget->property("localizeName").isValid()) localize(widget);
  }
  // The list is already fixed: widgets created by awakeFromForm are not visited, and it must not
  // delete ones still to come.
  for (QWidget* widget : widgets) {
    if (auto* awakening = dynamic_cast<FormAwakening*>(widget)) awakening->awakeFromForm();
  }
}

}  // namespace qd
