/*
 * Hands page renders from the main thread to worker threads through a queue guarded by a mutex. A
 * request swaps the whole queue and wakes the workers; each takes the front key, lists it as
 * running, renders it without the lock and posts the image back as a queued call. Destruction sets
 * a stop flag, empties the queue and joins the threads.
 */
#include "inspector/pdfview/page_renderer.h"

#include "platform/pdfkit/pdf_document.h"
#include "platform/pdfkit/pdf_page.h"

#include <QMetaObject>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace qd {

struct PageRenderer::Shared {
  QByteArray pdf;
  std::mutex mutex;
  std::condition_variable wake;
  // GUARDED_BY(mutex), all below.
  std::deque<PageBitmapKey> waiting;
  std::vector<PageBitmapKey> running;
  bool stopping = false;
};

PageRenderer::PageRenderer(const QByteArray& pdf, int threads, QObject* parent)
    : QObject(parent), shared_(std::make_shared<Shared>()) {
  // Set before the first thread starts, because the workers read the bytes without the lock.
  shared_->pdf = pdf;
  for (int i = 0; i < std::max(1, threads); ++i) workers_.emplace_back([this] { work(); });
}

PageRenderer::~PageRenderer() {
  {
    std::lock_guard lock(shared_->mutex);
    // Changed under the lock, so that no worker can test the old value and then sleep through the
    // notification.
    shared_->stopping = true;
    shared_->waiting.clear();
  }
  shared_->wake.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void PageRenderer::request(const std::vector<PageBitmapKey>& keys) {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->waiting.clear();
    for (const PageBitmapKey& key : keys) {
      if (std::find(shared_->running.begin(), shared_->running.end(), key) != shared_->running.end()) continue;
      if (std::find(shared_->waiting.begin(), shared_->waiting.end(), key) != shared_->waiting.end()) continue;
      shared_->waiting.push_back(key);
    }
  }
  shared_->wake.notify_all();
}

void PageRenderer::work() {
  std::shared_ptr<PdfDocument> document;  // this worker's own, opened at its first render
  for (;;) {
    PageBitmapKey key;
    {
      std::unique_lock lock(shared_->mutex);
      shared_->wake.wait(lock, [&] { return shared_->stopping || !shared_->waiting.empty(); });
      if (shared_->stopping) return;
      key = shared_->waiting.front();
      shared_->waiting.pop_front();
      shared_->running.push_back(key);
    }
    if (!document) document = PdfDocument::open(shared_->pdf);
    QImage image;
    if (document) {
      PdfPage page = document->page(key.page);
      QSizeF shown = page.cropBox().size();
      // A quarter turn swaps the sides: a 600 x 800 page turned by 90 is shown 800 wide, so a
      // pixel width of 1600 gives a scale of 2.
      if (page.rotation() % 180 != 0) shown.transpose();
      if (page.isValid() && shown.width() > 0) image = page.renderDisplayed(key.pixelWidth / shown.width(), key.part);
    }
    std::lock_guard lock(shared_->mutex);
    // The key is listed exactly once, since request skips running and repeated keys, so the search
    // cannot come up empty.
    shared_->running.erase(std::find(shared_->running.begin(), shared_->running.end(), key));
    if (shared_->stopping) return;
    // The destructor takes the lock before the object goes, so it is alive while posting.
    QMetaObject::invokeMethod(this, [this, key, image] { Q_EMIT rendered(key, image); }, Qt::QueuedConnection);
  }
}

}  // namespace qd
