// What a start of the window program asks for: `quilldesk [--no-activate] [--open-panel]
// [--remind] [ITEM...]`, ITEM a file, folder, library package or link. Paths become absolute
// file URIs here, in the caller's working folder, since the running instance that may
// handle them has another.
//
// Thread-safe: pure functions.

#ifndef QUILLDESK_APP_DELEGATE_LAUNCH_REQUEST_H_
#define QUILLDESK_APP_DELEGATE_LAUNCH_REQUEST_H_

#include <QList>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <optional>

namespace qd {

struct LaunchRequest {
  QList<QUrl> items;
  bool activate = true;   // false with --no-activate: no window is raised
  bool openPanel = false;  // --open-panel, or Alt held at start
  bool remind = false;
};

// Nothing when the arguments (without the program name) are a command of their own
// (import, export, --open, --help, ...) rather than a start of the window program.
std::optional<LaunchRequest> parseLaunchRequest(const QStringList& arguments, const QString& workingFolder);

// The item as an absolute URI: a link stays as it is, a path becomes a file URI.
QUrl itemUri(const QString& item, const QString& workingFolder);

// The platform data of a forwarded request: "activate" and the activation token the
// desktop handed this start, if any ("activation-token", "desktop-startup-id").
QVariantMap launchPlatformData(bool activate);

}  // namespace qd

#endif  // QUILLDESK_APP_DELEGATE_LAUNCH_REQUEST_H_
