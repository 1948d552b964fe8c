// VXProcessHTML: HTML text, HTML bytes or a web page turned into PDF bytes for an import.
//
// The page is loaded off screen on the main thread, in an off-the-record profile of its
// own, with scripts and plug-ins off, and printed to PDF there; the calling thread waits
// for the load (at most loadTimeout) and then for the print. HTML given as text or bytes
// is loaded from a temporary file, removed afterwards, and never reaches the network: only
// the file itself, "data:" and the "cid:" resources given are served. A web page loads its
// own resources.
//
// Called on an import thread, never on the main thread, which must keep running its event
// loop meanwhile. One converter per conversion; several may run at once.

#ifndef QUILLDESK_IMPORT_HTML_VX_PROCESS_HTML_H_
#define QUILLDESK_IMPORT_HTML_VX_PROCESS_HTML_H_

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QUrl>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <variant>

namespace qd {

// A resource a page may show through "cid:<contentId>".
struct HTMLResource {
  QByteArray mimeType;
  QByteArray data;
};

class VXProcessHTML {
 public:
  using Input = std::variant<QString /*HTML text*/, QByteArray /*HTML bytes*/, QUrl /*web page*/>;

  struct Result {
    QByteArray pdf;   // empty on failure
    QString failure;  // why there is no PDF; empty when the conversion did not fail
  };

  // The title of a PDF made from HTML that has no address of its own.
  static inline const QString kUntitled = QStringLiteral("Ledra HTML");

  // Process-wide limits; tests shorten them.
  static void setTimeouts(std::chrono::milliseconds load, std::chrono::milliseconds print);
  static std::chrono::milliseconds loadTimeout();

  // Asked while waiting; once it answers true the page is released and the conversion fails.
  void setCancelCheck(std::function<bool()> isCancelled) { isCancelled_ = std::move(isCancelled); }

  // Resources by Content-ID (without angle brackets).
  void setResources(QHash<QString, HTMLResource> resources) { resources_ = std::move(resources); }

  // A main document that fails (network error, HTTP status of 400 or more) or never arrives
  // within loadTimeout fails; a page whose resources hang is printed as it stands then.
  // Paper is A4, Letter where the locale measures in US units; the PDF's title is the last
  // path component of a web page's address, else kUntitled.
  // An empty PDF without a failure text: printing gave nothing.
  Result performWithData(const Input& input);

 private:
  // Waits until done() holds, the time is up or the conversion is cancelled; the lock is held
  // on return. False when cancelled.
  bool waitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& changed, std::chrono::milliseconds time,
               const std::function<bool()>& done) const;

  QHash<QString, HTMLResource> resources_;
  std::function<bool()> isCancelled_;
};

}  // namespace qd

#endif  // QUILLDESK_IMPORT_HTML_VX_PROCESS_HTML_H_
