// A printable document made of sections. Its view lays the pages out on the main thread,
// one page per turn of the event loop, so a long preview grows while the user watches;
// printing and saving are operations on the document's serial queue, which waits while
// pages are laid out. The PDF of the pages is assembled once per rendering and reused.
//
// Main thread, apart from the operations' own work.

#ifndef QUILLDESK_EXPORT_PRINTKIT_PRINT_DOCUMENT_H_
#define QUILLDESK_EXPORT_PRINTKIT_PRINT_DOCUMENT_H_

#include "export/printkit/print_section.h"
#include "platform/kit/operation_queue.h"

#include <QObject>
#include <QPointer>
#include <QProgressDialog>

#include <atomic>
#include <functional>

QT_BEGIN_NAMESPACE
class QPrinter;
class QScrollArea;
QT_END_NAMESPACE

namespace qd {

class PrintDocument;
class PrintDocumentView;

class PrintDocumentDelegate {
 public:
  virtual ~PrintDocumentDelegate() = default;
  virtual void didFinishRenderingPages(PrintDocument& document, const std::vector<PrintPage*>& pages) {}
  virtual void didAddSection(PrintDocument& document, PrintDocumentSection& section) {}
  // Default: centred and shown in front.
  virtual void presentProgressWindow(PrintDocument& document, QProgressDialog& window);
  // Default: hidden.
  virtual void dismissProgressWindow(PrintDocument& document, QProgressDialog& window);
};

struct PrintShadow {
  QColor color = QColor(0, 0, 0, 128);
  double blurRadius = 3;
  QPointF offset = QPointF(0, -1);  // upwards in the platform's unflipped sense: below the page
};

// Asks the user how to print (the system's print dialog unless replaced); false: not printing.
using PrintDialogRunner = std::function<bool(QPrinter& printer)>;

class PrintDocument : public QObject {
  Q_OBJECT

 public:
  explicit PrintDocument(PrintDocumentDelegate* delegate = nullptr, QObject* parent = nullptr);
  ~PrintDocument() override;

  PrintMargins documentMargins = PrintMargins::all(20);
  PrintShadow documentShadow;
  QColor backgroundColor;
  QFont font;
  PrintDocumentDelegate* delegate = nullptr;

  // Starts anew: not cancelled, no view, no cached PDF.
  void setSections(std::vector<PrintSectionPtr> sections);
  const std::vector<PrintSectionPtr>& sections() const { return sections_; }
  // Made, and rendering started, on first use.
  PrintDocumentView* documentView();
  void addToScrollView(QScrollArea* scrollArea);
  bool hasPages() const;

  bool completed() const { return completed_; }
  // Stores it; the queue waits while not completed.
  void setCompleted(bool completed);
  bool cancelled() const { return cancelled_; }
  // Stops rendering for good (the pages made stay) and drops every queued operation.
  void cancel();

  void printDocument();
  void writeToFile(const QString& path);
  // Queues an operation behind the others, showing the busy window first.
  void addOperation(std::shared_ptr<Operation> operation);
  int operationCount() const { return pending_.load(); }
  QProgressDialog* busyWindow() const { return busyWindow_; }
  // Cancels every operation of the queue and hides the busy window (its Cancel button).
  void cancelOperations();

  // The assembled PDF once made; main thread.
  std::optional<QByteArray> pdfDocument() const { return pdf_; }

  static void setPrintDialogRunner(PrintDialogRunner runner);
  // The runner set, else the system's print dialog.
  static bool askToPrint(QPrinter& printer);

 Q_SIGNALS:
  void hasPagesChanged();
  void renderingFinished();
  // The queue is empty again.
  void operationsFinished();
  void operationFailed(const QString& message);
  void assemblingPage(int index, int count);

 private:
  friend class PrintKitOperation;
  void closeBusyWindow();
  void operationEnded();

  std::vector<PrintSectionPtr> sections_;
  QPointer<PrintDocumentView> view_;
  bool completed_ = false;
  bool cancelled_ = false;
  OperationQueue queue_;
  std::atomic<int> pending_ = 0;
  QPointer<QProgressDialog> busyWindow_;
  std::optional<QByteArray> pdf_;
};

}  // namespace qd

#endif  // QUILLDESK_EXPORT_PRINTKIT_PRINT_DOCUMENT_H_
