#include "foundation/app_info.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  qd::registerApplicationInfo(QStringLiteral("Quilldesk"), QStringLiteral(QUILLDESK_VERSION));
  QTextStream(stdout) << qd::appName() << ' ' << qd::appVersion() << '\n';
  return 0;
}
