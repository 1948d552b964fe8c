// Internal to the PDF layer: the resource objects that canvases name (standard fonts, the
// glyph-less font, fill opacities), made for one write. Not for use outside
// src/platform/pdfkit.

#ifndef QUILLDESK_PLATFORM_PDFKIT_PDF_CANVAS_RESOURCES_P_H_
#define QUILLDESK_PLATFORM_PDFKIT_PDF_CANVAS_RESOURCES_P_H_

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <QByteArray>

namespace qd {

class PdfCanvas;

// The bytes of a TrueType font of two glyphs without outlines, each half an em wide:
// glyph 0 (.notdef) and glyph 1, which every character of the glyph-less font shows.
const QByteArray& glyphlessTrueType();

class CanvasResources {
 public:
  // Objects are made in the document on first use and shared by all pages of the write.
  explicit CanvasResources(QPDF& qpdf) : qpdf_(qpdf) {}
  CanvasResources(const CanvasResources&) = delete;
  CanvasResources& operator=(const CanvasResources&) = delete;

  // A copy of the page's resources (a new dictionary when it has none) with what the
  // canvas names added; the page's own resources stay as they are.
  QPDFObjectHandle resourcesFor(QPDFObjectHandle pageResources, const PdfCanvas& canvas);

 private:
  QPDFObjectHandle glyphlessFont();

  QPDF& qpdf_;
  QPDFObjectHandle glyphlessFont_;
};

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_PDFKIT_PDF_CANVAS_RESOURCES_P_H_
