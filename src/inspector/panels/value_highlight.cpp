/*
 * Packs a highlight into a notification's values and, on the receiving side, paints it into the
 * palette of the followed field. Colours travel as text, written by colourText() and parsed again
 * in the observer.
 */
#include "inspector/panels/value_highlight.h"

#include "foundation/logger.h"
#include "foundation/main_thread.h"

#include <QApplication>
#include <QPalette>

namespace qd {

namespace {

// HexArgb keeps the alpha, which the default format of name() drops: opaque red becomes
// "#ffff0000".
QString colourText(const QColor& colour) { return colour.name(QColor::HexArgb); }

}  // namespace

ValueObject valueHighlightInfo(const QString& name, const QColor& colour, const QColor& defaultColour,
                               const std::optional<QString>& action) {
  ValueObject info{{QStringLiteral("name"), name},
                   {QStringLiteral("color"), colourText(colour)},
                   {QStringLiteral("defaultColor"), colourText(defaultColour)}};
  if (action) info.emplace(QStringLiteral("action"), *action);
  return info;
}

QColor textBackgroundColor() { return QApplication::palette().color(QPalette::Base); }

void setFieldBackground(QWidget* field, const QColor& colour) {
  QPalette palette = field->palette();
  palette.setColor(QPalette::Base, colour);
  field->setPalette(palette);
}

QColor fieldBackground(const QWidget* field) { return field->palette().color(QPalette::Base); }

void ValueHighlight::follow(QWidget* field) {
  // Dropping the old observer first keeps a repeated follow() from stacking a second one, and is
  // all that a null field needs.
  observers_.removeAll();
  field_ = field;
  if (!field) return;
  observers_.observe(kShouldUpdateValueHighlightsNotification, [this](const Notification& note) {
    QD_SOFT_ASSERT_MSG(isMainThread(), QStringLiteral("Code running outside of main thread."));
    // The QPointer turns null once the widget is destroyed.
    if (!field_) return;
    const Value info(note.userInfo);
    const bool own = info[QStringLiteral("name")].toString() == name_;
    const QColor colour(info[own ? QStringLiteral("color") : QStringLiteral("defaultColor")].toString());
    // Text that names no colour leaves the field as it is.
    if (colour.isValid()) setFieldBackground(field_, colour);
  });
}

}  // namespace qd
