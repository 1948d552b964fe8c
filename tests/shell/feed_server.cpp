/*
 * Collects the bytes of each loopback connection until a request's head is complete, records the
 * parsed request and then answers as setAnswer last decided. All of it runs from Qt signals, so a
 * test must keep the event loop turning while it waits. feedWithItems builds a body to hand to
 * setAnswer.
 */
#include "feed_server.h"

#include <QTcpSocket>

namespace qd::test {

FeedServer::FeedServer() {
  connect(&server_, &QTcpServer::newConnection, this, [this] {
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
      connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
      connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
  });
}

bool FeedServer::listen() { return server_.listen(QHostAddress::LocalHost); }

QString FeedServer::host() const { return QStringLiteral("127.0.0.1:%1").arg(port()); }

void FeedServer::serve(QTcpSocket* socket) {
  // A head can arrive in pieces. The part read so far is kept as a property of the socket, so
  // connections don't mix.
  QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
  socket->setProperty("buffer", buffer);
  if (!buffer.contains("\r\n\r\n")) return;
  socket->setProperty("buffer", QByteArray());
  const QList<QByteArray> lines = buffer.left(buffer.indexOf("\r\n\r\n")).split('\n');
  // "GET /feed?v=1 HTTP/1.1" gives the method "GET" and the target "/feed?v=1". value() returns an
  // empty array where a part is missing.
  const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
  FeedRequest request{first.value(0), first.value(1), {}};
  for (const QByteArray& line : lines) {
    // The lower-cased copy serves only the match. The value is cut from the original line after
    // the 11 characters of "user-agent:".
    if (line.toLower().startsWith("user-agent:")) request.userAgent = line.mid(11).trimmed();
  }
  requests_.push_back(request);
  QByteArray response;
  switch (answer_) {
    case Answer::Silence:
      return;  // the connection stays open and nothing comes
    case Answer::Redirect:
      response = "HTTP/1.1 302 Found\r\nLocation: /elsewhere\r\nContent-Length: 0\r\n\r\n";
      break;
    case Answer::NotFound:
      response = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
      break;
    case Answer::Feed:
      response = "HTTP/1.1 200 OK\r\nContent-Type: application/rss+xml\r\nContent-Length: " +
                 QByteArray::number(body_.size()) + "\r\n\r\n" + body_;
      break;
  }
  socket->write(response);
}

QByteArray feedWithItems(const std::vector<std::pair<QString, QString>>& versions) {
  QByteArray xml =
      "<?xml version=\"1.0\"?>\n<rss version=\"2.0\" xmlns:q=\"urn:quilldesk:update\">"
      "<channel><title>Quilldesk</title>";
  for (const auto& [version, shortVersion] : versions) {
    xml += "<item><title>Quilldesk " + shortVersion.toUtf8() + "</title><q:version>" + version.toUtf8() +
           "</q:version><shortVersion>" + shortVersion.toUtf8() +
           "</shortVersion><link>https://quilldesk.example/releases/" + shortVersion.toUtf8() + "</link></item>";
  }
  return xml + "</channel></rss>";
}

}  // namespace qd::test
