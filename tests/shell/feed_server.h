// A loopback HTTP server for update checks: records each request and answers with the
// response set for it.

#ifndef QUILLDESK_TESTS_SHELL_FEED_SERVER_H_
#define QUILLDESK_TESTS_SHELL_FEED_SERVER_H_

#include <QByteArray>
#include <QObject>
#include <QTcpServer>
#include <vector>

namespace qd::test {

struct FeedRequest {
  QByteArray method;
  QByteArray target;  // path and query as sent
  QByteArray userAgent;
};

class FeedServer : public QObject {
  Q_OBJECT

 public:
  enum class Answer { Feed, Silence, Redirect, NotFound };

  FeedServer();
  bool listen();
  quint16 port() const { return server_.serverPort(); }
  QString host() const;  // "127.0.0.1:<port>"

  void setAnswer(Answer answer, QByteArray body = {}) {
    answer_ = answer;
    body_ = std::move(body);
  }
  const std::vector<FeedRequest>& requests() const { return requests_; }

 private:
  void serve(QTcpSocket* socket);

  QTcpServer server_;
  Answer answer_ = Answer::Feed;
  QByteArray body_;
  std::vector<FeedRequest> requests_;
};

// An RSS feed with one item per (version, shortVersion).
QByteArray feedWithItems(const std::vector<std::pair<QString, QString>>& versions);

}  // namespace qd::test

#endif  // QUILLDESK_TESTS_SHELL_FEED_SERVER_H_
