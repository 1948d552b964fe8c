// The main function of the benchmarks that need Qt's application object. It runs them in a
// temporary home, so they never touch the libraries, logs and preferences of the person
// running them; benchmarks that draw get a GUI (or widgets) application on the offscreen platform.

#if defined(QUILLDESK_BENCH_WIDGETS)
#include <QApplication>
#elif defined(QUILLDESK_BENCH_GUI)
#include <QGuiApplication>
#else
#include <QCoreApplication>
#endif
#include <QTemporaryDir>
#ifdef QUILLDESK_BENCH_WEB
#include "import/html/html_rendering_setup.h"
#endif

#include <benchmark/benchmark.h>

namespace {

// Set before the application object, which reads the folders once.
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

}  // namespace

int main(int argc, char** argv) {
  const TemporaryHome home;
#if defined(QUILLDESK_BENCH_GUI) || defined(QUILLDESK_BENCH_WIDGETS)
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
#ifdef QUILLDESK_BENCH_WEB
  qd::prepareHTMLRendering();
#endif
#if defined(QUILLDESK_BENCH_WIDGETS)
  QApplication app(argc, argv);
#elif defined(QUILLDESK_BENCH_GUI)
  QGuiApplication app(argc, argv);
#else
  QCoreApplication app(argc, argv);
#endif
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
