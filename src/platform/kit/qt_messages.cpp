/*
 * Passes each Qt message to the log at a level chosen by its type, with its category put in front
 * unless that is "default".
 */
#include "platform/kit/qt_messages.h"

#include "platform/kit/log.h"

#include <QString>

namespace qd {

namespace {

int logLevelOfQtMessage(QtMsgType type) {
  switch (type) {
    case QtDebugMsg: return kLogDebug;
    case QtInfoMsg:
    case QtWarningMsg: return kLogInfo;
    case QtCriticalMsg: return kLogWarning;
    case QtFatalMsg: return kLogError;  // Qt aborts after the handler
  }
  return kLogInfo;
}

void logQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  const QLatin1String category(context.category ? context.category : "default");
  const QString text = category == QLatin1String("default") ? message : category + QLatin1String(": ") + message;
  // File and function are null when the sender was built without message context, the default in
  // release builds, so empty strings stand in.
  LumoLog::shared().logLevel(logLevelOfQtMessage(type), context.file ? context.file : "",
                             context.function ? context.function : "", context.line, std::nullopt, text);
}

}  // namespace

void logQtMessages() { qInstallMessageHandler(logQtMessage); }

}  // namespace qd
