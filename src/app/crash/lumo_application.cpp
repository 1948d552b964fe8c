/*
 * Guards event delivery in one place, notify, and turns whatever a handler throws into text.
 */
#include "app/crash/lumo_application.h"

#include "app/crash/lumo_manager.h"
#include "foundation/logger.h"

#include <exception>

namespace qd {

LumoApplication::LumoApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool LumoApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& exception) {
    reportException(QString::fromUtf8(exception.what()));
  } catch (...) {
    reportException(QStringLiteral("exception of an unknown type"));
  }
  return false;
}

void LumoApplication::reportException(const QString& what) {
  // Logged as a warning on purpose of level: the crash log handler makes an event of each error
  // line, which would report the exception twice.
  LumoLogger::log().warn(QStringLiteral("Uncatched exception: %1").arg(what));
  (manager_ ? *manager_ : LumoManager::shared()).reporter().captureException(what);
}

}  // namespace qd
