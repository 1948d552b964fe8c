// A small HTTP server on 127.0.0.1 for the web tests: fixed answers by path, paths that
// never answer, and a count of the requests each path got. Lives on the test's thread,
// which must run its event loop (QTest::qWaitFor) while a page or download is waiting.

#ifndef QUILLDESK_TESTS_WEB_LOOPBACK_SERVER_H_
#define QUILLDESK_TESTS_WEB_LOOPBACK_SERVER_H_

#include <QByteArray>
#include <QHash>
#include <QTcpServer>
#include <QUrl>

namespace qd::test {

class LoopbackServer {
 public:
  LoopbackServer();

  void answer(const QString& path, const QByteArray& contentType, const QByteArray& body, int status = 200);
  // A 302 to the location.
  void redirect(const QString& path, const QString& location);
  // Requests for the path are read and never answered.
  void hang(const QString& path);

  QUrl url(const QString& path) const;
  int requests(const QString& path) const { return requests_.value(path); }
  int allRequests() const;

 private:
  struct Answer {
    int status = 200;
    QByteArray contentType;
    QByteArray body;
    bool hangs = false;
    QByteArray location;
  };
  void serve(QTcpSocket* socket);

  QTcpServer server_;
  QHash<QString, Answer> answers_;
  QHash<QString, int> requests_;
};

}  // namespace qd::test

#endif  // QUILLDESK_TESTS_WEB_LOOPBACK_SERVER_H_
