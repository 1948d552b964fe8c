// Page edits of a document's PDF, through the page manager: turn or remove a page, append
// the pages of a PDF or an image. Each stores the edited PDF as one new file of the
// document ("unnamed", "application/pdf") and is one undo step of the document's context,
// whose undo brings the previous file back. The original file is kept; a page's text
// stays, written into the page as its text layer. Main thread (the document's context).

#ifndef QUILLDESK_INSPECTOR_PDFVIEW_PDF_PAGE_EDITS_H_
#define QUILLDESK_INSPECTOR_PDFVIEW_PDF_PAGE_EDITS_H_

#include "model/document_schema.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace qd {

// A quarter turn of the page, to the left (counterclockwise) or the right. False, storing
// nothing, for bytes that are no PDF or a page that is not there.
enum class Turn { Left, Right };
bool rotatePage(DocumentSchema& document, const QByteArray& pdf, int index, Turn turn);
// False, storing nothing, for a document of fewer than 2 pages or a page that is not there.
bool removePage(DocumentSchema& document, const QByteArray& pdf, int index);
// The pages of the PDF file, or one page of the image file, at the end. None when stored;
// otherwise the message to show, and nothing is stored (a file that is neither).
std::optional<QString> appendFile(DocumentSchema& document, const QByteArray& pdf, const QString& path);

}  // namespace qd

#endif  // QUILLDESK_INSPECTOR_PDFVIEW_PDF_PAGE_EDITS_H_
