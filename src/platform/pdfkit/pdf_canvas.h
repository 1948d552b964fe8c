// Drawing added over a page's own content when the document is written: content
// operators in the page's default user space (unrotated, points, y upward) and the
// standard fonts they use. The page content is bracketed, so the canvas starts in the
// page's initial graphics state whatever the content left behind.
//
// Not thread-safe; one canvas is filled for one page during one write.

#ifndef QUILLDESK_PLATFORM_PDFKIT_PDF_CANVAS_H_
#define QUILLDESK_PLATFORM_PDFKIT_PDF_CANVAS_H_

#include <QByteArray>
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
  // Appends content operators as they are; the caller keeps them well-formed.
  void append(const QByteArray& operators);

  bool isEmpty() const { return content_.isEmpty(); }
  const QByteArray& content() const { return content_; }
  // Resource name to base font.
  const std::map<QByteArray, QByteArray>& fonts() const { return fonts_; }

 private:
  QByteArray content_;
  std::map<QByteArray, QByteArray> fonts_;
};

// A number as PDF content writes it: plain notation, at most 6 decimals, no exponent.
QByteArray pdfNumber(double value);

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_PDFKIT_PDF_CANVAS_H_
