// Page bitmaps: a page rendered as a reader sees it (turned by its rotation, on white) at
// a resolution, for replacing a page by a compressed image of itself. Only the page's own
// content is rendered, never an engine page's invisible text layer. Any thread; the page's
// document is locked while it renders.

#ifndef QUILLDESK_PDF_PAGE_BITMAP_H_
#define QUILLDESK_PDF_PAGE_BITMAP_H_

#include "pdf/smart_image.h"
#include "platform/pdfkit/pdf_page.h"

#include <optional>

namespace qd {

enum class SmartPDFPageError {
  cannotCreateBitmap,       // no bitmap of the asked pixel size can be made
  cannotGetPageAndContext,  // the page cannot be rendered
  couldNotOpenPageDictionary,
  couldNotReadResources,
  cannotCopyData,
};

// The page at dpi pixels per inch: pixels = displayed media box size × dpi / 72 (cut
// toward zero), point size = the displayed media box size. Width and height of the media
// box are exchanged for pages turned by 90 or 270 degrees.
std::optional<SmartImage> bitmapImage(const PdfPage& page, int dpi, SmartPDFPageError* error = nullptr);

// The page scaled into pixelsWide × pixelsHigh (cut toward zero). A size of 0 or less, or
// a bitmap beyond 2^28 pixels (1 GiB), is refused with cannotCreateBitmap.
std::optional<QImage> renderBitmap(const PdfPage& page, double pixelsWide, double pixelsHigh,
                                   SmartPDFPageError* error = nullptr);

}  // namespace qd

#endif  // QUILLDESK_PDF_PAGE_BITMAP_H_
