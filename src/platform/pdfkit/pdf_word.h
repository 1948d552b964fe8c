// A word of a page's text layer as the PDF layer reads it: text without whitespace, its
// boxes and its font.

#ifndef QUILLDESK_PLATFORM_PDFKIT_PDF_WORD_H_
#define QUILLDESK_PLATFORM_PDFKIT_PDF_WORD_H_

#include <QRectF>
#include <QString>

namespace qd {

struct PdfWord {
  QString text;
  // Unrotated page space in points, y upward, as the page's own coordinates give it.
  QRectF bounds;
  // Where a reader sees the word: the page turned by its rotation, origin at the top-left
  // corner of the crop box, y downward. Lines are read in this space.
  QRectF displayBounds;
  // The writing direction in display space, in quarter turns clockwise from left to right
  // (1: top to bottom). Text on a page turned by 90 degrees stands at 1 or 3.
  int displayTurns = 0;
  // As the font resource names it; subset prefixes ("ABCDEF+") are kept.
  QString fontName;
  double fontSize = 0;
  // The text continues after a space (as opposed to a line end or a glyph run break).
  bool spaceAfter = false;
};

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_PDFKIT_PDF_WORD_H_
