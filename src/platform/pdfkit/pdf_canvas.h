// Drawing added over a page's own content when the document is written: content
// operators in the page's default user space (unrotated, points, y upward) and the
// standard fonts they use. The page content is bracketed, so the canvas starts in the
// page's initial graphics state whatever the content left behind.
//
// Not thread-safe; one canvas is filled for one page during one write.

#ifndef QUILLDESK_PLATFORM_PDFKIT_PDF_CANVAS_H_
#define QUILLDESK_PLATFORM_PDFKIT_PDF_CANVAS_H_

#include <QByteArray>
#include <QString>
#include <QTransform>

#include <map>

namespace qd {

class PdfCanvas {
 public:
  void saveState();
  void restoreState();
  // Concatenates the transform to the current transformation matrix (the "cm" operator).
  void concat(const QTransform& transform);
  // Resource name under which the canvas's content can select one of the standard 14
  // fonts (for example "Helvetica") with "Tf"; WinAnsi encoded. The same font gives the
  // same name.
  QByteArray standardFont(const QByteArray& baseFont);
  // Resource name of the glyph-less font: each character an empty glyph of kGlyphlessAdvance
  // em, coded as its UTF-16 units (glyphlessText), extracted by every reader through the
  // font's ToUnicode map whatever its script. Text in it shows nothing in any rendering mode.
  QByteArray glyphlessFont();
  // Resource name of a graphics state ("gs") that fills with the opacity, 0 to 1.
  QByteArray fillOpacity(double alpha);
  // Appends content operators as they are; the caller keeps them well-formed.
  void append(const QByteArray& operators);

  bool isEmpty() const { return content_.isEmpty(); }
  const QByteArray& content() const { return content_; }
  // Resource name to base font.
  const std::map<QByteArray, QByteArray>& fonts() const { return fonts_; }
  // "" while the content does not use it.
  const QByteArray& glyphlessFontName() const { return glyphlessFont_; }
  // Resource name to fill opacity.
  const std::map<QByteArray, double>& fillOpacities() const { return fillOpacities_; }

 private:
  QByteArray content_;
  std::map<QByteArray, QByteArray> fonts_;
  QByteArray glyphlessFont_;
  std::map<QByteArray, double> fillOpacities_;
};

// The advance of every glyph of the glyph-less font, in units of the font size.
constexpr double kGlyphlessAdvance = 0.5;

// The text as a hexadecimal string operand for the glyph-less font: its UTF-16 code
// units, two bytes each, so "Müller" takes six glyph advances.
QByteArray glyphlessText(const QString& text);

// A number as PDF content writes it: plain notation, at most 6 decimals, no exponent.
QByteArray pdfNumber(double value);

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_PDFKIT_PDF_CANVAS_H_
