// The invisible text layer of an engine page: the found words drawn in a transparent
// colour over the page's content, so that a scanned page has selectable, searchable text.

#include "pdf/smart_pdf_page.h"

#include "foundation/logger.h"
#include "platform/pdfkit/pdf_canvas.h"

namespace qd {

void SmartPDFPage::drawInvisibleText(PdfCanvas& canvas) const {
  if (!foundPage_ || !foundPage_->size || !foundPage_->size->size() || !foundPage_->items) return;
  LumoLogger::log().trace(QStringLiteral("Draws %1 found items. debug = %2")
                              .arg(foundPage_->items->size())
                              .arg(debug_ ? QStringLiteral("true") : QStringLiteral("false")));
  // The words themselves are drawn by the text layer's word fitting, which builds on this
  // hook; until it is in place the layer stays empty.
  (void)canvas;
}

}  // namespace qd
