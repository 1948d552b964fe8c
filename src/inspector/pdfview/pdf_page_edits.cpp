/*
 * Turns, removes or appends pages of a PDF and stores the result in the document. Each operation
 * hands a small edit to editAndStore, which loads the bytes, applies the edit and serialises the
 * result before it touches the document, so a failure up to there changes nothing. Page indexes
 * are checked inside the edits, because the page count is known only after loading.
 */
#include "inspector/pdfview/pdf_page_edits.h"

#include "pdf/smart_pdf_document_manager.h"
#include "platform/store/object_context.h"
#include "uikit/localize.h"

#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>

#include <functional>

namespace qd {
namespace {

// Loads the bytes into a manager of their own (its undo history is not the window's: the
// window undoes the stored file), runs the edit, and stores the result as one undo step.
bool editAndStore(DocumentSchema& document, const QByteArray& pdf,
                  const std::function<bool(SmartPDFDocumentManagerGeneric&)>& edit) {
  SmartPDFDocumentManagerGeneric manager;
  // The edit runs only after a successful load, so the edits use the manager's document without a
  // check of their own.
  if (!manager.load(pdf) || !edit(manager)) return false;
  const std::optional<QByteArray> bytes = manager.dataRepresentation();
  if (!bytes) return false;
  ObjectContext* context = document.context();
  UndoManager* undo = context ? context->undoManager() : nullptr;
  if (undo) undo->beginUndoGrouping();
  document.qyAssetSetWithData(*bytes, QStringLiteral("unnamed"), QStringLiteral("application/pdf"));
  // Processed while the group is still open, so that undo steps registered by this call fall into
  // the same group.
  if (context) context->processPendingChanges();
  if (undo) {
    undo->setActionName(localize(QStringLiteral("Edit PDF Document")));
    undo->endUndoGrouping();
  }
  return true;
}

SmartImage imageWithItsSize(const QImage& image) {
  // Pixels per inch from the file, 72 when it names none: a page of the image's size.
  const double dpiX = image.dotsPerMeterX() > 0 ? image.dotsPerMeterX() * 0.0254 : 72;
  const double dpiY = image.dotsPerMeterY() > 0 ? image.dotsPerMeterY() * 0.0254 : 72;
  // At 300 dots per inch, an image 2550 pixels wide gets a page of 2550 * 72 / 300 = 612 points.
  return SmartImage(image, QSizeF(image.width() * 72 / dpiX, image.height() * 72 / dpiY));
}

}  // namespace

bool rotatePage(DocumentSchema& document, const QByteArray& pdf, int index, Turn turn) {
  return editAndStore(document, pdf, [&](SmartPDFDocumentManagerGeneric& manager) {
    if (index < 0 || index >= manager.pdfDoc()->pageCount()) return false;
    manager.rotate(index, turn == Turn::Left);
    return true;
  });
}

bool removePage(DocumentSchema& document, const QByteArray& pdf, int index) {
  return editAndStore(document, pdf, [&](SmartPDFDocumentManagerGeneric& manager) {
    const int count = manager.pdfDoc()->pageCount();
    // The last remaining page is refused, as removing it would leave a PDF without pages.
    if (count < 2 || index < 0 || index >= count) return false;
    manager.remove(index);
    return true;
  });
}

std::optional<QString> appendFile(DocumentSchema& document, const QByteArray& pdf, const QString& path) {
  const QString unreadable =
      localize(QStringLiteral("\"%1\" cannot be appended: it is no readable PDF document or image."))
          .arg(QFileInfo(path).fileName());
  // The detected type decides the route: a file taken for a PDF that fails to open is reported,
  // not tried as an image.
  const bool isPdf = QMimeDatabase().mimeTypeForFile(path).inherits(QStringLiteral("application/pdf"));
  if (isPdf) {
    std::unique_ptr<SmartPDFDocument> appended = SmartPDFDocument::fromFile(path);
    if (!appended) return unreadable;
    if (!editAndStore(document, pdf, [&](SmartPDFDocumentManagerGeneric& manager) {
          manager.append(*appended);
          return true;
        })) {
      return unreadable;
    }
    return std::nullopt;
  }
  QImageReader reader(path);
  // Applies the orientation stored in the file, such as a camera's turn; the reader ignores it by
  // default.
  reader.setAutoTransform(true);
  const QImage image = reader.read();
  if (image.isNull()) return unreadable;
  if (!editAndStore(document, pdf, [&](SmartPDFDocumentManagerGeneric& manager) {
        manager.append(imageWithItsSize(image), SmartPDFPageMeta());
        return true;
      })) {
    return unreadable;
  }
  return std::nullopt;
}

}  // namespace qd
