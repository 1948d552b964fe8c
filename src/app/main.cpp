#include "app/command_line.h"
#include "foundation/app_info.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTextStream>

#include <memory>

int main(int argc, char** argv) {
  // Without arguments the program only names itself; opening a library needs the full
  // application (its window comes later).
  if (argc <= 1) {
    QCoreApplication app(argc, argv);
    qd::registerApplicationInfo(QStringLiteral("Quilldesk"), QStringLiteral(QUILLDESK_VERSION));
    QTextStream(stdout) << qd::appName() << ' ' << qd::appVersion() << '\n';
    return 0;
  }
  QApplication app(argc, argv);
  qd::registerApplicationInfo(QStringLiteral("Quilldesk"), QStringLiteral(QUILLDESK_VERSION));
  return qd::runCommandLine(app);
}
