// Internal to VXProcessHTML: the off-screen page of one conversion, which lives on the main
// thread, and the state it shares with the waiting import thread.
//
// This file is not part of the import's interface.

#ifndef QUILLDESK_IMPORT_HTML_HTML_PAGE_P_H_
#define QUILLDESK_IMPORT_HTML_HTML_PAGE_P_H_

#include "import/html/vx_process_html.h"

#include <QObject>
#include <QPageLayout>

#include <condition_variable>
#include <memory>
#include <mutex>

class QWebEnginePage;
class QWebEngineProfile;

namespace qd {

// Written on the main thread, read by the waiting thread; every field under mutex.
struct HTMLRenderState {
  std::mutex mutex;
  std::condition_variable changed;
  bool loadEnded = false;
  QString loadFailure;          // set when the main document failed
  bool documentArrived = false;  // the main document asked for a resource: it is there
  bool printed = false;
  QByteArray pdf;
};

struct HTMLPageRequest {
  QUrl url;
  bool local = true;  // a file that may reach nothing but itself, "data:" and "cid:"
  QHash<QString, HTMLResource> resources;
  QPageLayout layout;
};

// Main thread only, from construction (which starts the load) to destruction.
class HTMLPage : public QObject {
 public:
  HTMLPage(HTMLPageRequest request, std::shared_ptr<HTMLRenderState> state);
  ~HTMLPage() override;

  void print();

 private:
  void loadEnded(const QString& failure);

  std::shared_ptr<HTMLRenderState> state_;
  QPageLayout layout_;
  // The page is deleted before its profile.
  QWebEngineProfile* profile_ = nullptr;
  QWebEnginePage* page_ = nullptr;
};

}  // namespace qd

#endif  // QUILLDESK_IMPORT_HTML_HTML_PAGE_P_H_
