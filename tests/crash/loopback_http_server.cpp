/*
 * Accepts connections on a loopback port picked by the system and turns the bytes that arrive into
 * requests a test can inspect. Each connection collects its bytes until headers and body are
 * complete; then the request is stored, a fixed reply goes out and the connection is closed. All
 * of this happens in the event loop, so a test has to let it run, as waitForRequests does.
 */
#include "loopback_http_server.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpSocket>

namespace qd::testing {

QByteArray HttpRequest::header(const QByteArray& name) const {
  for (const auto& [key, value] : headers) {
    if (key == name.toLower()) return value;
  }
  return {};
}

LoopbackHttpServer::LoopbackHttpServer() {
  listen(QHostAddress::LocalHost, 0);
  connect(this, &QTcpServer::newConnection, this, [this] {
    while (QTcpSocket* socket = nextPendingConnection()) serve(socket);
  });
}

void LoopbackHttpServer::serve(QTcpSocket* socket) {
  // The readyRead handler holds the buffer too, so it outlives this call and joins the pieces of a
  // request that arrives in several reads.
  auto buffer = std::make_shared<QByteArray>();
  connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
    buffer->append(socket->readAll());
    const qsizetype headerEnd = buffer->indexOf("\r\n\r\n");
    if (headerEnd < 0) return;
    HttpRequest request;
    const QList<QByteArray> lines = buffer->left(headerEnd).split('\n');
    const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
    request.method = start.value(0);
    request.path = start.value(1);
    qsizetype length = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
      const qsizetype colon = lines[i].indexOf(':');
      if (colon < 0) continue;
      const QByteArray name = lines[i].left(colon).trimmed().toLower();
      const QByteArray value = lines[i].mid(colon + 1).trimmed();
      request.headers.append({name, value});
      if (name == "content-length") length = value.toLongLong();
    }
    // With 80 bytes of headers and a Content-Length of 20, this waits until 104 bytes are in: 80,
    // the 4 of the blank line, and the body.
    if (buffer->size() < headerEnd + 4 + length) return;
    request.body = buffer->mid(headerEnd + 4, length);
    buffer->remove(0, headerEnd + 4 + length);
    requests_.push_back(request);
    socket->write("HTTP/1.1 " + QByteArray::number(status_) + " X\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}");
    // Handed to the system now: a test that blocks its thread on the client next (a flush of
    // the reporter's queue) would otherwise hold the answer back until the client gives up.
    socket->flush();
    socket->disconnectFromHost();
  });
}

bool LoopbackHttpServer::waitForRequests(size_t count, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  while (requests_.size() < count && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return requests_.size() >= count;
}

}  // namespace qd::testing
