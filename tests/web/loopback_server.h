// A small HTTP server on 127.0.0.1 for the web tests: fixed answers by path, paths that
// never answer, and a count of the requests each path got. Lives on the test's thread,
// which must run its event loop (QTest::qWaitFor) while a page or download is waiting.

#ifndef QUILLDESK_TESTS_WEB_LOOPBACK_SERVER_H_
#define QUILLDESK_TESTS_WEB_LOOPBACK_SERVER_H_

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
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

  // While held, requests are read and counted but answered only by releaseHeld().
  void hold(bool held) { holding_ = held; }
  void releaseHeld();

  QUrl url(const QString& path) const;
  // A request whose path has a query counts under its path without the query unless that
  // exact target has an answer of its own; lastTarget() is the last request's whole target.
  QString lastTarget() const { return lastTarget_; }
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
  void respond(QTcpSocket* socket, const QString& path);

  QTcpServer server_;
  QHash<QString, Answer> answers_;
  QHash<QString, int> requests_;
  QString lastTarget_;
  bool holding_ = false;
  QList<QPair<QPointer<QTcpSocket>, QString>> held_;
};

}  // namespace qd::test

#endif  // QUILLDESK_TESTS_WEB_LOOPBACK_SERVER_H_
