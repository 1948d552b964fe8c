// Benchmarks keep the libraries, logs and preferences of their run in a temporary home, never
// in the real one of the person running them. Make one before the application object.

#ifndef QUILLDESK_BENCH_TEMPORARY_HOME_H_
#define QUILLDESK_BENCH_TEMPORARY_HOME_H_

#include <QTemporaryDir>

class TemporaryHome {
 public:
  TemporaryHome() {
    qputenv("XDG_DATA_HOME", home_.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", home_.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_CACHE_HOME", home_.filePath(QStringLiteral("cache")).toUtf8());
    qputenv("QUILLDESK_DEFAULTS_FILE", home_.filePath(QStringLiteral("defaults.ini")).toUtf8());
  }

 private:
  QTemporaryDir home_;
};

#endif  // QUILLDESK_BENCH_TEMPORARY_HOME_H_
