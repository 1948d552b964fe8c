#include "import/html/html_rendering_setup.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QWebEngineUrlScheme>

#include <malloc.h>
#include <unistd.h>

namespace qd {

void prepareHTMLRendering() {
  // The engine's threads and the import threads would each get an allocator arena of their
  // own (up to eight per core), and each arena keeps what its thread freed resident: a batch
  // of mails left 90 MB behind. Four arenas keep about 25 MB less.
  mallopt(M_ARENA_MAX, 4);
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  // The engine lists its start-up parameters as information; commands keep stderr for
  // warnings and errors. QT_LOGGING_RULES still wins.
  QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
  QWebEngineUrlScheme scheme(kContentIdScheme);
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
  // Local, so that a page loaded from a file may show its pictures.
  scheme.setFlags(QWebEngineUrlScheme::LocalScheme | QWebEngineUrlScheme::LocalAccessAllowed);
  QWebEngineUrlScheme::registerScheme(scheme);
}

}  // namespace qd
