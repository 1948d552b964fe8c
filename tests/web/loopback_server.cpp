/*
 * Bytes from each accepted socket gather in serve() until a blank line ends the request head; the
 * target is then resolved to a path, counted, and either queued in held_ or passed to respond().
 * respond() looks the path up in answers_, writes one complete response and closes the connection.
 * answer(), redirect() and hang() fill the same table, so a later call for a path replaces an
 * earlier one.
 */
#include "loopback_server.h"

#include <QTcpSocket>

#include <utility>

namespace qd::test {

LoopbackServer::LoopbackServer() {
  // No port is given, so the system picks a free one, and url() reads it back from the server.
  server_.listen(QHostAddress::LocalHost);
  QObject::connect(&server_, &QTcpServer::newConnection, [this] {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
      // With the socket as context object, the handler goes away together with it.
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
      QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
  });
}

void LoopbackServer::answer(const QString& path, const QByteArray& contentType, const QByteArray& body, int status) {
  answers_.insert(path, Answer{status, contentType, body, false, {}});
}

void LoopbackServer::redirect(const QString& path, const QString& location) {
  answers_.insert(path, Answer{302, "text/html", {}, false, location.toUtf8()});
}

void LoopbackServer::hang(const QString& path) { answers_.insert(path, Answer{0, {}, {}, true, {}}); }

QUrl LoopbackServer::url(const QString& path) const {
  return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path));
}

int LoopbackServer::allRequests() const {
  int count = 0;
  for (int n : requests_) count += n;
  return count;
}

void LoopbackServer::serve(QTcpSocket* socket) {
  // The request line is all this server reads; headers and bodies are ignored.
  QByteArray buffered = socket->property("buffered").toByteArray() + socket->readAll();
  // A request may arrive in pieces, so what came so far stays on the socket until the blank line
  // is there.
  socket->setProperty("buffered", buffered);
  if (!buffered.contains("\r\n\r\n")) return;
  socket->setProperty("buffered", QByteArray());
  const QList<QByteArray> requestLine = buffered.left(buffered.indexOf("\r\n")).split(' ');
  lastTarget_ = requestLine.size() > 1 ? QString::fromLatin1(requestLine[1]) : QString();
  const QString path = answers_.contains(lastTarget_) ? lastTarget_ : lastTarget_.section(QLatin1Char('?'), 0, 0);
  requests_[path] += 1;
  if (holding_) {
    held_.append({QPointer<QTcpSocket>(socket), path});
    return;
  }
  respond(socket, path);
}

void LoopbackServer::releaseHeld() {
  holding_ = false;
  // The list is emptied before the first answer goes out. A socket deleted in the meantime has
  // left a null pointer and is skipped.
  for (const auto& [socket, path] : std::exchange(held_, {}))
    if (socket) respond(socket, path);
}

void LoopbackServer::respond(QTcpSocket* socket, const QString& path) {
  const auto found = answers_.constFind(path);
  if (found != answers_.constEnd() && found->hangs) return;
  const Answer answer = found != answers_.constEnd() ? *found : Answer{404, "text/html", "<h1>Not found</h1>", false, {}};
  QByteArray response = "HTTP/1.1 " + QByteArray::number(answer.status) + " Status\r\nContent-Type: " +
                        answer.contentType + "\r\nContent-Length: " + QByteArray::number(answer.body.size()) +
                        "\r\nConnection: close\r\n";
  if (!answer.location.isEmpty()) response += "Location: " + answer.location + "\r\n";
  response += "\r\n" + answer.body;
  socket->write(response);
  // The connection closes only after the written bytes have been sent.
  socket->disconnectFromHost();
}

}  // namespace qd::test
