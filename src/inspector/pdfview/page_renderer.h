// PageRenderer: renders pages of one PDF for the viewer on worker threads. Each worker
// opens a document of its own from the same bytes, so renders never wait on the lock of
// the viewer's document or on each other. The viewer names what it wants, most wanted
// first, each time it paints; what it no longer names is dropped before it starts.
//
// The object lives on the main thread and reports there; its destructor waits for the
// renders in progress (one page each) to end.

#ifndef QUILLDESK_INSPECTOR_PDFVIEW_PAGE_RENDERER_H_
#define QUILLDESK_INSPECTOR_PDFVIEW_PAGE_RENDERER_H_

#include "inspector/pdfview/page_bitmap_cache.h"

#include <QByteArray>
#include <QImage>
#include <QObject>

#include <memory>
#include <thread>
#include <vector>

namespace qd {

class PageRenderer : public QObject {
  Q_OBJECT

 public:
  PageRenderer(const QByteArray& pdf, int threads, QObject* parent = nullptr);
  ~PageRenderer() override;

  // Replaces the waiting renders by these, in this order; a key that is rendering already
  // is not started again.
  void request(const std::vector<PageBitmapKey>& keys);

 Q_SIGNALS:
  // On the main thread. A null image when the page could not be rendered.
  void rendered(const qd::PageBitmapKey& key, const QImage& image);

 private:
  struct Shared;
  void work();

  std::shared_ptr<Shared> shared_;
  std::vector<std::thread> workers_;
};

}  // namespace qd

#endif  // QUILLDESK_INSPECTOR_PDFVIEW_PAGE_RENDERER_H_
