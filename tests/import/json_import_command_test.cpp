// The JSON import as a shell runs it: what its documents came in without is said on stderr
// and counted in the summary, and a rate service that fails costs one warning per currency,
// not one per document.

#include "program_run.h"

#include "foundation/json.h"

#include <QRegularExpression>
#include <QSemaphore>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>

#include <gtest/gtest.h>

namespace qd {
namespace {

using test::ProgramInput;
using test::ProgramRun;

// An HTTP server on loopback that answers every request with the status given. It runs on a
// thread of its own, since the test's thread blocks while the program runs.
class FailingServer : public QThread {
 public:
  explicit FailingServer(int status) : status_(status) {
    start();
    ready_.acquire();
  }
  ~FailingServer() override {
    quit();
    wait();
  }
  quint16 port() const { return port_; }
  int requests() const { return requests_.load(); }

 protected:
  void run() override {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    port_ = server.serverPort();
    QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
      while (QTcpSocket* socket = server.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
          request_ += socket->readAll();
          if (!request_.contains("\r\n\r\n")) return;
          request_.clear();
          ++requests_;
          socket->write("HTTP/1.1 " + QByteArray::number(status_) +
                        " Failing\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
          socket->disconnectFromHost();
        });
      }
    });
    ready_.release();
    exec();
  }

 private:
  const int status_;
  QSemaphore ready_;
  quint16 port_ = 0;
  QByteArray request_;  // this thread only
  std::atomic<int> requests_ = 0;
};

class JSONImportCommandTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  ProgramRun import(const QByteArray& json, const QString& defaultsFile = QString()) const {
    ProgramInput input;
    input.environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.filePath(QStringLiteral("config")));
    if (!defaultsFile.isEmpty()) input.environment.insert(QStringLiteral("QUILLDESK_DEFAULTS_FILE"), defaultsFile);
    input.standardInput = json;
    return test::quilldesk({"import", "--library", library(), "--type", "json", "-"}, input);
  }
  QString library() const { return dir_.filePath(QStringLiteral("L.quilldesk")); }
  // The library's currency, as the export of a document states it.
  QString libraryCurrency() const {
    const ProgramRun exported = test::quilldesk({"export", "--library", library(), "--format", "json"});
    const std::optional<Value> json = parseJSON(exported.out.toUtf8());
    if (!json || (*json)["items"].size() == 0) return QString();
    return (*json)["items"].at(0)["amounts"]["currency"].toString();
  }

  QTemporaryDir dir_;
};

TEST_F(JSONImportCommandTest, ValuesOfTheWrongFormAreNamedOnStderrAndCounted) {
  const ProgramRun run = import(R"([{"title": "A", "amountsOriginal": {"gross": "12,50"}},
                                    {"id": "0000000000000000000000000b", "title": "B", "dateAdded": "yesterday"},
                                    {"title": "C", "amountsOriginal": {"gross": "12.50"}}])");
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_EQ(run.out, QStringLiteral("3 documents imported, 2 without some of their values\n"));
  // One plain line each, as the command's own lines are, not a log line with its time stamp.
  const QStringList lines = run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 2) << run.err.toStdString();
  EXPECT_TRUE(lines[0].contains(QRegularExpression(
      QStringLiteral("^Document 1 of the import \\(uid \\w+\\) came in without its \"amountsOriginal.gross\": "))))
      << run.err.toStdString();
  EXPECT_TRUE(lines[1].startsWith(
      QStringLiteral("Document 2 of the import (uid 0000000000000000000000000b) came in without its \"dateAdded\": ")))
      << run.err.toStdString();
  EXPECT_FALSE(run.err.contains(QStringLiteral("12,50")) || run.err.contains(QStringLiteral("yesterday")))
      << "no value of a document reaches the log";

  const ProgramRun clean = import(R"({"title": "D", "amountsOriginal": {"gross": "1.5"}})");
  EXPECT_EQ(clean.out, QStringLiteral("1 document imported\n"));
  EXPECT_EQ(clean.err, QString());
}

// Without network, each document in a foreign currency printed the same warning.
TEST_F(JSONImportCommandTest, AFailingRateServiceWarnsOncePerCurrencyAndTheDocumentsComeIn) {
  ASSERT_EQ(import(R"({"title": "First"})").exitCode, 0);
  const QString own = libraryCurrency();
  ASSERT_FALSE(own.isEmpty());
  QStringList foreign;
  for (const char* code : {"JPY", "CHF", "GBP"})
    if (QString::fromLatin1(code) != own && foreign.size() < 2) foreign << QString::fromLatin1(code);

  FailingServer server(503);
  const QString defaults = dir_.filePath(QStringLiteral("rates.ini"));
  {
    QSettings settings(defaults, QSettings::IniFormat);
    settings.setValue(QStringLiteral("ExchangeRateServiceURL"), QStringLiteral("http://127.0.0.1:%1/").arg(server.port()));
    settings.setValue(QStringLiteral("ExchangeRateServiceToken"), QStringLiteral("token"));
  }
  QByteArray documents = "[";
  for (int i = 0; i < 6; ++i)
    documents += QStringLiteral(R"(%1{"title": "T%2", "date": "2024-03-%3T00:00:00.000Z",
                                  "amountsOriginal": {"currency": "%4", "gross": "10"}})")
                     .arg(i ? "," : "")
                     .arg(i)
                     .arg(10 + i)
                     .arg(foreign[i % 2])
                     .toUtf8();
  const ProgramRun run = import(documents + "]", defaults);
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_EQ(run.out, QStringLiteral("6 documents imported\n"));
  EXPECT_EQ(server.requests(), 6) << "every document asked";
  EXPECT_EQ(run.err.count(QStringLiteral("Some error while fetching exchange data")), 2) << run.err.toStdString();
  EXPECT_EQ(run.err.count(QStringLiteral("ServiceUnavailableError")), 2) << run.err.toStdString();
}

}  // namespace
}  // namespace qd
