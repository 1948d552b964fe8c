/*
 * Stores a token and its label in a character format, and measures and paints that format as a
 * rounded chip. The renderer keeps no state: size and drawing both read the label from the format
 * and take the font from the same helper, so the text fits the space reserved for it.
 */
#include "settings/tokens/token_chip.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QTextDocument>

namespace qd {

namespace {

// The two ids must differ from each other, or the label would overwrite the token in the format.
constexpr int kTokenProperty = QTextFormat::UserProperty + 1;
constexpr int kTextProperty = QTextFormat::UserProperty + 2;
constexpr qreal kPaddingX = 6;
constexpr qreal kPaddingY = 1;

// Takes only the point size from the format; family and style stay those of the document.
QFont chipFont(QTextDocument* document, const QTextFormat& format) {
  QFont font = document->defaultFont();
  if (format.hasProperty(QTextFormat::FontPointSize)) font.setPointSizeF(format.doubleProperty(QTextFormat::FontPointSize));
  return font;
}

}  // namespace

QTextCharFormat tokenChipFormat(const TokenPtr& token, const QString& text) {
  QTextCharFormat format;
  format.setObjectType(kTokenChipObjectType);
  format.setProperty(kTokenProperty, QVariant::fromValue(token));
  format.setProperty(kTextProperty, text);
  return format;
}

TokenPtr tokenOfFormat(const QTextFormat& format) {
  // Object types are checked first, so ordinary text and other embedded objects give null.
  if (format.objectType() != kTokenChipObjectType) return nullptr;
  return format.property(kTokenProperty).value<TokenPtr>();
}

QSizeF TokenChipRenderer::intrinsicSize(QTextDocument* document, int, const QTextFormat& format) {
  // Adds the padding on both sides: a label 40 wide and 16 high needs 52 by 18.
  const QFontMetricsF metrics(chipFont(document, format));
  return {metrics.horizontalAdvance(format.stringProperty(kTextProperty)) + 2 * kPaddingX,
          metrics.height() + 2 * kPaddingY};
}

void TokenChipRenderer::drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int,
                                   const QTextFormat& format) {
  // The painter is shared with the rest of the document, so its pen, font and hints are restored
  // at the end.
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  const QPalette palette;
  QColor fill = palette.color(QPalette::Highlight);
  fill.setAlphaF(0.18);
  QPainterPath path;
  // The inset keeps the outline inside the rectangle. At a height of 18 the shape is 17 high with
  // a radius of 8, so the ends are almost half circles.
  path.addRoundedRect(rect.adjusted(1, 0.5, -1, -0.5), rect.height() / 2 - 1, rect.height() / 2 - 1);
  painter->fillPath(path, fill);
  painter->setPen(palette.color(QPalette::Highlight).darker(130));
  painter->drawPath(path);
  painter->setFont(chipFont(document, format));
  painter->setPen(palette.color(QPalette::Text));
  painter->drawText(rect, Qt::AlignCenter, format.stringProperty(kTextProperty));
  painter->restore();
}

}  // namespace qd
