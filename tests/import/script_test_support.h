// Test helpers of the script bridge: script resources in a temporary folder, the log lines
// written meanwhile, and small PDFs with text.

#ifndef QUILLDESK_TESTS_IMPORT_SCRIPT_TEST_SUPPORT_H_
#define QUILLDESK_TESTS_IMPORT_SCRIPT_TEST_SUPPORT_H_

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace qd::test {

// The bytes as one gzip stream, as the build packs the scripts.
QByteArray gzipped(const QByteArray& bytes);

// A folder of script resources "<name>.bin". Each folder has its own path, so scripts of
// one name in two folders never meet in the process-wide script cache.
class ScriptFolder {
 public:
  ScriptFolder();
  QString path() const { return dir_.path(); }
  // The script gzip-compressed under the name.
  void add(const QString& name, const QByteArray& source) const;
  void addRaw(const QString& name, const QByteArray& bytes) const;
  void remove(const QString& name) const;

 private:
  QTemporaryDir dir_;
};

// The log lines written on any thread while it lives.
class LogCapture {
 public:
  struct Line {
    int level = 0;
    QString file, function, message;
    int line = 0;
    std::optional<QString> context;
  };
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<Line> lines() const;
  // Lines whose message begins with the prefix.
  std::vector<Line> startingWith(const QString& prefix) const;

 private:
  struct Shared {
    mutable std::mutex mutex;
    std::vector<Line> lines;
  };
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
  int handler_ = 0;
};

// A PDF with one page (A4) per entry, each string a line of Helvetica text from the top.
QByteArray textPdf(const std::vector<QStringList>& pages);

}  // namespace qd::test

#endif  // QUILLDESK_TESTS_IMPORT_SCRIPT_TEST_SUPPORT_H_
