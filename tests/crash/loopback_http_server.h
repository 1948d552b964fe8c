// A small HTTP server on 127.0.0.1 for tests: it reads whole requests (Content-Length
// bodies), keeps them and answers each with the status set for it.

#ifndef QUILLDESK_TESTS_CRASH_LOOPBACK_HTTP_SERVER_H_
#define QUILLDESK_TESTS_CRASH_LOOPBACK_HTTP_SERVER_H_

#include <QByteArray>
#include <QList>
#include <QTcpServer>

#include <vector>

namespace qd::testing {

struct HttpRequest {
  QByteArray method;
  QByteArray path;
  QList<QPair<QByteArray, QByteArray>> headers;  // names in lower case
  QByteArray body;
  QByteArray header(const QByteArray& name) const;
};

class LoopbackHttpServer : public QTcpServer {
  Q_OBJECT

 public:
  LoopbackHttpServer();
  quint16 port() const { return serverPort(); }
  void setStatus(int status) { status_ = status; }
  const std::vector<HttpRequest>& requests() const { return requests_; }
  // Runs the event loop until count requests arrived or timeoutMs passed.
  bool waitForRequests(size_t count, int timeoutMs = 10000);

 private:
  void serve(QTcpSocket* socket);
  int status_ = 200;
  std::vector<HttpRequest> requests_;
};

}  // namespace qd::testing

#endif  // QUILLDESK_TESTS_CRASH_LOOPBACK_HTTP_SERVER_H_
