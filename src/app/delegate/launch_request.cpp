/*
 * Reads a command line into a LaunchRequest, or into nothing when it belongs to another command.
 * Arguments that are not options pass through itemUri, which settles whether they are links or
 * paths. launchPlatformData separately gathers from the environment what goes along with a
 * forwarded request.
 */
#include "app/delegate/launch_request.h"

#include <QDir>

namespace qd {

namespace {

// Compared with the first argument only: after "--", a file called "import" is an item.
const QStringList kCommandWords{"import", "export", "watch", "scan", "report"};

}  // namespace

QUrl itemUri(const QString& item, const QString& workingFolder) {
  const QUrl url(item, QUrl::StrictMode);
  // A one-letter scheme would be a drive letter elsewhere; here a path never has a scheme.
  if (url.isValid() && url.scheme().size() > 1 && !item.startsWith(QLatin1Char('/'))) return url;
  // Relative paths are resolved and tidied: "../a.pdf" given in /home/u/docs becomes
  // /home/u/a.pdf, while an absolute path ignores the folder.
  const QString expanded = item.startsWith(QLatin1String("~/")) ? QDir::home().filePath(item.mid(2)) : item;
  return QUrl::fromLocalFile(QDir::cleanPath(QDir(workingFolder).absoluteFilePath(expanded)));
}

std::optional<LaunchRequest> parseLaunchRequest(const QStringList& arguments, const QString& workingFolder) {
  if (!arguments.isEmpty() && kCommandWords.contains(arguments.first())) return std::nullopt;
  LaunchRequest request;
  bool itemsOnly = false;  // after "--" every argument is an item
  for (const QString& argument : arguments) {
    // A lone "-" counts as an option too and gives nothing; "--verbose" is accepted but changes
    // nothing in the request.
    if (!itemsOnly && argument.startsWith(QLatin1Char('-'))) {
      if (argument == QLatin1String("--")) {
        itemsOnly = true;
      } else if (argument == QLatin1String("--no-activate")) {
        request.activate = false;
      } else if (argument == QLatin1String("--open-panel")) {
        request.openPanel = true;
      } else if (argument == QLatin1String("--remind")) {
        request.remind = true;
      } else if (argument != QLatin1String("--verbose")) {
        return std::nullopt;  // an option of the other commands
      }
      continue;
    }
    request.items.append(itemUri(argument, workingFolder));
  }
  return request;
}

QVariantMap launchPlatformData(bool activate) {
  QVariantMap data{{QStringLiteral("activate"), activate}};
  // Unset or empty variables add no key at all, so a receiver never finds an empty token.
  const QByteArray token = qgetenv("XDG_ACTIVATION_TOKEN");
  if (!token.isEmpty()) data.insert(QStringLiteral("activation-token"), QString::fromUtf8(token));
  const QByteArray startup = qgetenv("DESKTOP_STARTUP_ID");
  if (!startup.isEmpty()) data.insert(QStringLiteral("desktop-startup-id"), QString::fromUtf8(startup));
  return data;
}

}  // namespace qd
