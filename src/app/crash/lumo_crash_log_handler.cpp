/*
 * Translates log levels into breadcrumb names, where an empty name means that the line is dropped.
 */
#include "app/crash/lumo_crash_log_handler.h"

#include <cstring>

namespace qd {

namespace {

QString breadcrumbLevel(int level) {
  switch (level) {
    case kLogError: return QStringLiteral("error");
    case kLogWarning: return QStringLiteral("warning");
    case kLogInfo: return QStringLiteral("info");
    default: return QString();
  }
}

QString sourcePlace(const LogLine& line) {
  if (!line.file || !*line.file) return QString();
  const char* slash = std::strrchr(line.file, '/');
  return QStringLiteral("<%1:%2>").arg(QString::fromUtf8(slash ? slash + 1 : line.file)).arg(line.line);
}

}  // namespace

void LumoCrashLogHandler::operator()(const LogLine& line) const {
  const QString level = breadcrumbLevel(line.level);
  if (level.isEmpty()) return;
  // The breadcrumb goes in before the event, so an error's own line can be part of its trail.
  reporter_->addBreadcrumb(level, QStringLiteral("log"),
                           {{QStringLiteral("message"), line.message}, {QStringLiteral("file"), sourcePlace(line)}});
  if (line.level == kLogError) reporter_->captureEvent(QStringLiteral("error"), line.message);
}

}  // namespace qd
