// The text layer of a PDF page as found content, in the form text recognition gives for
// images, so the rest of the system treats a PDF's own text and recognised text alike.
// Works on any page; only reads it.
//
// Boxes: the words' bounds in unrotated page space with the vertical axis turned against
// the media box height H (y = H - bottom - height); the media box's own origin is not
// subtracted. The page's size is the media box's width and height. Items carry text and
// box only.

#ifndef QUILLDESK_PDF_PAGE_WORDS_H_
#define QUILLDESK_PDF_PAGE_WORDS_H_

#include "pdf/found_content.h"
#include "platform/pdfkit/pdf_page.h"

#include <QStringList>

namespace qd {

// One item per word (a run of characters without whitespace), in reading order; items
// absent when the page has no text.
SmartFoundPage smartFoundPage(const PdfPage& page);

// The same words as the page is shown: turned by its rotation, origin at the top-left
// corner, y downward, the page's size as displayed. What a reader of the page's lines needs.
SmartFoundPage smartDisplayedPage(const PdfPage& page);

// The page's text as a reader sees it: the words standing on one line (as the page is
// shown, in each writing direction) from left to right, a space wherever the text has one
// or the print leaves a gap; lines from the top down. Extraction order does not matter.
QStringList smartDisplayedTextLines(const PdfPage& page);

// One item per text line: consecutive words whose boxes overlap vertically as the page is
// read, joined by a space where the text has one. An empty item list without text.
SmartFoundPage smartFoundLines(const PdfPage& page);

}  // namespace qd

#endif  // QUILLDESK_PDF_PAGE_WORDS_H_
