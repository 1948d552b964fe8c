/*
 * Builds a page's drawing as operator text in one buffer and keeps requested fonts and opacities
 * in maps under generated resource names. Requesting a name writes no operator; the caller selects
 * it through append. Callers must balance saveState and restoreState themselves.
 */
#include "platform/pdfkit/pdf_canvas.h"

#include <QString>

#include <algorithm>
#include <cmath>

namespace qd {

void PdfCanvas::saveState() { content_ += "q\n"; }

void PdfCanvas::restoreState() { content_ += "Q\n"; }

void PdfCanvas::concat(const QTransform& t) {
  content_ += pdfNumber(t.m11()) + ' ' + pdfNumber(t.m12()) + ' ' + pdfNumber(t.m21()) + ' ' +
              pdfNumber(t.m22()) + ' ' + pdfNumber(t.dx()) + ' ' + pdfNumber(t.dy()) + " cm\n";
}

QByteArray PdfCanvas::standardFont(const QByteArray& baseFont) {
  for (const auto& [name, base] : fonts_) {
    if (base == baseFont) return name;
  }
  // A prefix of our own, so the names cannot collide with the page's font resources.
  QByteArray name = "QdF" + QByteArray::number(static_cast<int>(fonts_.size()) + 1);
  // Entries are never removed, so size plus one is always unused: QdF1, then QdF2.
  fonts_[name] = baseFont;
  return name;
}

QByteArray PdfCanvas::glyphlessFont() {
  if (glyphlessFont_.isEmpty()) glyphlessFont_ = "QdGlyphless";
  return glyphlessFont_;
}

QByteArray PdfCanvas::fillOpacity(double alpha) {
  // Clamped before the lookup, so 1.5 and 1 share one entry.
  alpha = std::clamp(alpha, 0.0, 1.0);
  for (const auto& [name, value] : fillOpacities_) {
    if (value == alpha) return name;
  }
  QByteArray name = "QdA" + QByteArray::number(static_cast<int>(fillOpacities_.size()) + 1);
  fillOpacities_[name] = alpha;
  return name;
}

void PdfCanvas::append(const QByteArray& operators) {
  content_ += operators;
  // Keeps the next operator from running into this one.
  if (!content_.endsWith('\n')) content_ += '\n';
}

QByteArray glyphlessText(const QString& text) {
  QByteArray hex = "<";
  hex.reserve(text.size() * 4 + 2);
  for (QChar unit : text) {
    char16_t code = unit.unicode();
    // Padded to four digits, so ü gives 00FC; a surrogate pair gives two codes.
    hex += QByteArray::number(code, 16).rightJustified(4, '0').toUpper();
  }
  return hex + '>';
}

QByteArray pdfNumber(double value) {
  if (!std::isfinite(value)) return "0";
  double rounded = std::round(value * 1e6) / 1e6;
  if (rounded == 0) return "0";  // also turns -0 into 0
  // The fixed decimals guarantee a point, where the chopping of zeros stops: 100.000000 becomes
  // 100, not 1.
  QByteArray text = QByteArray::number(rounded, 'f', 6);
  while (text.endsWith('0')) text.chop(1);
  if (text.endsWith('.')) text.chop(1);
  return text;
}

}  // namespace qd
