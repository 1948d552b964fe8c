// The value highlights: while a found value is hovered in the PDF, the field a click would
// change is tinted in the value's colour. NOTIFICATION_shouldUpdateValueHighlights carries
// "name" ("gross", "tax", "date", or "" to reset every field), "color" and "defaultColor"
// (colour texts "#AARRGGBB") and, for the tax, "action" ("add" or "set"). A panel's
// ValueHighlight colours its field with "color" when the name is its own and with
// "defaultColor" otherwise. Main thread only.

#ifndef QUILLDESK_INSPECTOR_PANELS_VALUE_HIGHLIGHT_H_
#define QUILLDESK_INSPECTOR_PANELS_VALUE_HIGHLIGHT_H_

#include "foundation/interface_notifications.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

namespace qd {

ValueObject valueHighlightInfo(const QString& name, const QColor& colour, const QColor& defaultColour,
                               const std::optional<QString>& action = std::nullopt);
// The text background of the fields: what the reset restores.
QColor textBackgroundColor();
void setFieldBackground(QWidget* field, const QColor& colour);
QColor fieldBackground(const QWidget* field);

class ValueHighlight {
 public:
  explicit ValueHighlight(QString name) : name_(std::move(name)) {}
  // Follows the notification for field; nullptr stops.
  void follow(QWidget* field);

 private:
  QString name_;
  QPointer<QWidget> field_;
  NotificationObservers observers_;
};

}  // namespace qd

#endif  // QUILLDESK_INSPECTOR_PANELS_VALUE_HIGHLIGHT_H_
