/*
 * Turns hovering and clicking a found value into field tints, highlight notifications and a
 * document change. highlight picks the target field and colour from the value's kind and the
 * current modes; entering an overlay calls it, refreshHighlight repeats it when the modes change,
 * and leaving the current overlay undoes it. A click reads the modes afresh, so it follows the
 * keys and the active field of that moment.
 */
#include "inspector/detail/detail_overlay_hover.h"

#include "foundation/interface_notifications.h"
#include "inspector/panels/value_highlight.h"
#include "inspector/pdfview/vx_pdf_button.h"
#include "inspector/pdfview/vx_pdf_controller.h"
#include "model/settings_schema.h"

namespace qd {

namespace {

constexpr double kHighlightAlpha = 0.25;

QColor withAlpha(QColor colour, double alpha) {
  colour.setAlphaF(float(alpha));
  return colour;
}

void postHighlight(const QString& name, const QColor& colour, const std::optional<QString>& action = std::nullopt) {
  postInterfaceNotification(kShouldUpdateValueHighlightsNotification, Value(), nullptr,
                            valueHighlightInfo(name, colour, textBackgroundColor(), action));
}

}  // namespace

// The first matching class wins. A new class derived from one of these takes its base's kind
// unless it is tested before it.
FoundKind foundKindOf(const VXFoundElement& element) {
  if (dynamic_cast<const VXFoundNumber*>(&element)) return FoundKind::Amount;
  if (dynamic_cast<const VXFoundDate*>(&element)) return FoundKind::Date;
  if (dynamic_cast<const VXFoundIBAN*>(&element)) return FoundKind::Iban;
  if (dynamic_cast<const VXFoundIdentifier*>(&element)) return FoundKind::Identifier;
  return FoundKind::Other;
}

DetailOverlayHover::DetailOverlayHover(QObject* parent) : PdfOverlayHover(parent), defaultBackground_(textBackgroundColor()) {}

void DetailOverlayHover::setTintedFields(QWidget* grossField, QWidget* dateField) {
  grossField_ = grossField;
  dateField_ = dateField;
}

// Either field may be unset or already destroyed; the QPointer is then null and the tint is
// skipped.
void DetailOverlayHover::tint(QWidget* field, const QColor& colour) {
  if (field) setFieldBackground(field, colour);
}

void DetailOverlayHover::didMouseEnter(const std::shared_ptr<VXFoundElement>& element) {
  PdfOverlayHover::didMouseEnter(element);
  if (element) highlight(*element);
}

void DetailOverlayHover::highlight(const VXFoundElement& element) {
  switch (foundKindOf(element)) {
    case FoundKind::Amount:
      if (isTaxMode()) {
        // The mode can change while the same value stays hovered, with no exit in between, so the
        // gross tint of the earlier mode has to be taken back here.
        tint(grossField_, textBackgroundColor());
        postHighlight(QStringLiteral("tax"), withAlpha(ledraTaxColor(), kHighlightAlpha),
                      isAddMode() ? QStringLiteral("add") : QStringLiteral("set"));
      } else {
        const QColor colour = withAlpha(ledraAmountColor(), kHighlightAlpha);
        tint(grossField_, colour);
        postHighlight(QStringLiteral("gross"), colour);
      }
      break;
    case FoundKind::Date: {
      const QColor colour = withAlpha(ledraDateColor(), kHighlightAlpha);
      tint(dateField_, colour);
      postHighlight(QStringLiteral("date"), colour);
      break;
    }
    // IBANs and identifiers get no highlight, although a click on them does assign a value.
    default:
      break;
  }
}

void DetailOverlayHover::didMouseExit(const std::shared_ptr<VXFoundElement>& element) {
  // Compared before the base class handles the exit, because the question is whether this element
  // was the hovered one until now. With overlapping overlays, the exit of the one below must not
  // clear the highlight of the current one.
  const bool current = element && element == currentElement();
  PdfOverlayHover::didMouseExit(element);
  if (!current) return;
  // Both fields return to the one stored background, which is the plain text background until
  // setDefaultTextFieldBackgroundColor supplies another.
  tint(grossField_, defaultBackground_);
  tint(dateField_, defaultBackground_);
  postHighlight(QString(), textBackgroundColor());
}

void DetailOverlayHover::refreshHighlight() {
  if (currentElement()) highlight(*currentElement());
}

void DetailOverlayHover::didClick(const std::shared_ptr<VXFoundElement>& element) {
  PdfOverlayHover::didClick(element);
  const std::shared_ptr<DocumentSchema>& shown = document();
  // The context is required because the tax rates come from the settings in the document's own
  // context. The base class has seen the click even when nothing is assigned.
  if (!shown || !element || !shown->context()) return;
  const std::vector<double> rates = SettingsSchema::qySingletonWithMoc(*shown->context())->qyTaxRatesList();
  assignFoundValue(*shown, foundKindOf(*element), *element, {isTaxMode(), isAddMode()}, rates);
}

}  // namespace qd
