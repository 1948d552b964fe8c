// The preview of a print document: its pages one below the other, centred, on the
// document's background, each with a shadow. It makes the pages itself (render), one per
// turn of the event loop.

#ifndef QUILLDESK_EXPORT_PRINTKIT_PRINT_DOCUMENT_VIEW_H_
#define QUILLDESK_EXPORT_PRINTKIT_PRINT_DOCUMENT_VIEW_H_

#include "export/printkit/print_page.h"

#include <QWidget>

namespace qd {

class PrintDocument;
class PrintDocumentSection;

class PrintDocumentView : public QWidget {
  Q_OBJECT

 public:
  explicit PrintDocumentView(PrintDocument* document);

  bool completed() const { return completed_; }
  PrintDocument* document() const { return document_; }
  std::vector<PrintPage*> pages() const;
  double pageWidth() const { return pageWidth_; }

  void render();
  PrintPage& addPage(PrintDocumentSection& section);
  // Resized to hold the pages made so far.
  void refreshFrame();
  // The document is going away: rendering stops, the pages stay visible.
  void forgetDocument() { document_ = nullptr; }

 Q_SIGNALS:
  void frameRefreshed(int pageCount);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void renderNextPage();
  void finishRendering();

  PrintDocument* document_;
  QColor shadowColor_;
  double shadowBlur_ = 0;
  QPointF shadowOffset_;
  std::vector<std::unique_ptr<PrintPage>> pages_;
  double pageWidth_ = 0;
  bool completed_ = false;
  size_t section_ = 0;
  QList<PrintValues> rest_;
  bool sectionStarted_ = false;
  int counter_ = 0;
};

}  // namespace qd

#endif  // QUILLDESK_EXPORT_PRINTKIT_PRINT_DOCUMENT_VIEW_H_
