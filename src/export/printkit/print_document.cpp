/*
 * Holds the sections of a printable document, its preview and the serial queue for printing and
 * saving. Asking for the view starts the layout, which suspends the queue through setCompleted and
 * resumes it after the last page, so an operation may be added before the pages exist. pending_
 * counts an operation from its adding to its completion; when it is back at zero the busy window
 * goes away.
 */
#include "export/printkit/print_document.h"

#include "export/pdf_export.h"
#include "export/printkit/print_document_view.h"
#include "export/printkit/print_operation.h"
#include "platform/kit/serial_queue.h"

#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QScrollArea>

namespace qd {

void PrintDocumentDelegate::presentProgressWindow(PrintDocument& document, QProgressDialog& window) {
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    // The frame geometry includes the title bar, and move() places that outer frame.
    QRect frame = window.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
  }
  window.show();
  window.raise();
  window.activateWindow();
}

void PrintDocumentDelegate::dismissProgressWindow(PrintDocument& document, QProgressDialog& window) { window.hide(); }

namespace {

PrintDocumentDelegate& defaultDelegate() {
  static PrintDocumentDelegate delegate;
  return delegate;
}

}  // namespace

PrintDocument::PrintDocument(PrintDocumentDelegate* delegate, QObject* parent)
    : QObject(parent),
      backgroundColor(QPalette().color(QPalette::Dark)),
      font(pdfFontFamily(QStringLiteral("Helvetica"))),
      delegate(delegate),
      queue_(QStringLiteral("print document"), {.maxConcurrent = 1}) {
  font.setPointSizeF(8);
}

PrintDocument::~PrintDocument() {
  // Cancelled first, so that the resumed queue drops the operations instead of running them. A
  // queue left suspended would not let them end, and the wait below would not return.
  queue_.cancelAllOperations();
  queue_.resume();
  // The operations may be waiting for the main thread.
  waitOnMainServing([this] { return pending_.load() == 0; });
  closeBusyWindow();
  if (view_) {
    view_->forgetDocument();
    // A view put into a scroll area belongs to that area and stays with it, merely cut off from
    // the document.
    if (!view_->parent()) delete view_;
  }
}

void PrintDocument::setSections(std::vector<PrintSectionPtr> sections) {
  cancelled_ = false;
  if (view_) {
    view_->forgetDocument();
    if (!view_->parent()) view_->deleteLater();
  }
  view_ = nullptr;
  pdf_.reset();
  for (PrintSectionPtr& section : sections) {
    section->document = this;
    // These are plain pointers to pages owned by a view, so they must not outlast it when sections
    // are used again.
    section->pages.clear();
  }
  sections_ = std::move(sections);
}

PrintDocumentView* PrintDocument::documentView() {
  if (!view_) {
    // Stored before render(), which emits hasPagesChanged: a slot that asks for the view then gets
    // this one and does not make a second.
    view_ = new PrintDocumentView(this);
    view_->render();
  }
  return view_;
}

void PrintDocument::addToScrollView(QScrollArea* scrollArea) {
  scrollArea->setAlignment(Qt::AlignCenter);
  scrollArea->setWidgetResizable(false);
  scrollArea->setWidget(documentView());
  QPalette palette = scrollArea->palette();
  palette.setColor(QPalette::Window, backgroundColor);
  scrollArea->setPalette(palette);
  scrollArea->setBackgroundRole(QPalette::Window);
}

bool PrintDocument::hasPages() const { return view_ && !view_->pages().empty(); }

void PrintDocument::setCompleted(bool completed) {
  completed_ = completed;
  if (!completed)
    queue_.suspend();
  else if (!cancelled_)
    queue_.resume();
}

void PrintDocument::cancel() {
  cancelled_ = true;
  // The dropped operations still have to pass through the queue to end.
  cancelOperations();
  queue_.resume();
}

// documentView() also starts the layout if nothing has been shown yet; the operation then waits in
// the suspended queue.
void PrintDocument::printDocument() { addOperation(std::make_shared<PrintKitOperation>(this, documentView(), std::nullopt)); }

void PrintDocument::writeToFile(const QString& path) {
  addOperation(std::make_shared<PrintKitOperation>(this, documentView(), path));
}

void PrintDocument::addOperation(std::shared_ptr<Operation> operation) {
  // Nothing of a cancelled rendering is printed or saved.
  if (cancelled_) return;
  if (!busyWindow_) {
    // A range of 0 to 0 shows a busy bar without a percentage.
    busyWindow_ = new QProgressDialog(tr("Preparing the pages…"), tr("Cancel"), 0, 0);
    busyWindow_->setAutoReset(false);
    busyWindow_->setAutoClose(false);
    busyWindow_->setMinimumDuration(0);
    connect(busyWindow_, &QProgressDialog::canceled, this, &PrintDocument::cancelOperations);
  }
  if (!busyWindow_->isVisible()) (delegate ? *delegate : defaultDelegate()).presentProgressWindow(*this, *busyWindow_);
  // Counted before it is queued, so that an early completion cannot bring the count below zero.
  ++pending_;
  QPointer<PrintDocument> self(this);
  operation->setCompletion([this, self] {
    // Once the count has dropped, the waiting destructor may finish, so what follows uses only the
    // guarded pointer.
    --pending_;
    postToMain([self] {
      if (self) self->operationEnded();
    });
  });
  queue_.addOperation(std::move(operation));
}

void PrintDocument::cancelOperations() {
  queue_.cancelAllOperations();
  if (busyWindow_) busyWindow_->hide();
}

void PrintDocument::operationEnded() {
  // Another operation may have been added or still be running when this call arrives; the window
  // then stays for it.
  if (pending_.load() != 0) return;
  closeBusyWindow();
  Q_EMIT operationsFinished();
}

void PrintDocument::closeBusyWindow() {
  if (!busyWindow_) return;
  busyWindow_->hide();
  busyWindow_->deleteLater();
  busyWindow_ = nullptr;
}

}  // namespace qd
