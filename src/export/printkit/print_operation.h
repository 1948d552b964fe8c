// Printing or saving a print document: the PDF of its pages is assembled (or taken from
// the document's cache), then printed through the print dialog or written in one atomic
// step. Runs on the document's queue; every page is drawn on the main thread, handed over
// one at a time, so cancelling in the busy window stops between pages.

#ifndef QUILLDESK_EXPORT_PRINTKIT_PRINT_OPERATION_H_
#define QUILLDESK_EXPORT_PRINTKIT_PRINT_OPERATION_H_

#include "platform/kit/operation.h"

#include <QByteArray>
#include <QPointer>
#include <QString>

#include <optional>

namespace qd {

class PrintDocument;
class PrintDocumentView;

class PrintKitOperation : public Operation {
 public:
  // No path: print.
  PrintKitOperation(PrintDocument* document, PrintDocumentView* view, std::optional<QString> path);

 protected:
  void main() override;

 private:
  // None when cancelled (nothing is cached then). Main thread.
  std::optional<QByteArray> assemblePdf();
  void print(const QByteArray& pdf);
  std::optional<QString> save(const QByteArray& pdf) const;
  void dismissProgressWindow();

  PrintDocument* document_;  // outlives its operations
  QPointer<PrintDocumentView> view_;
  std::optional<QString> path_;
};

}  // namespace qd

#endif  // QUILLDESK_EXPORT_PRINTKIT_PRINT_OPERATION_H_
