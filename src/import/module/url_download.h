// The bytes at a web address, fetched on the calling thread for an import: redirects
// followed up to a limit and never from https to http, the transfer given up when it
// stalls, and the body refused past a size cap.
//
// Any thread; it runs an event loop of its own until the transfer ends.

#ifndef QUILLDESK_IMPORT_MODULE_URL_DOWNLOAD_H_
#define QUILLDESK_IMPORT_MODULE_URL_DOWNLOAD_H_

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <chrono>

namespace qd {

struct DownloadLimits {
  int maxRedirects = 10;
  std::chrono::milliseconds transferTimeout{30000};  // without a byte arriving
  qint64 maxBytes = 256 * 1024 * 1024;
};

struct Download {
  QByteArray data;
  QString failure;  // empty when the address answered with a success status
};

// Only http and https addresses are fetched.
Download downloadURL(const QUrl& url, const DownloadLimits& limits = {});

}  // namespace qd

#endif  // QUILLDESK_IMPORT_MODULE_URL_DOWNLOAD_H_
