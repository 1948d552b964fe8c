// The scripting commands over the session bus, org.quilldesk.Quilldesk.Scripting at
// /org/quilldesk/Quilldesk/Scripting, served by the window process on its open library:
//
//   Export(a{sv} arguments) -> (s out, s err)  the export command's options by name ("entity",
//                                  "paid", "confirmed", "mark", "dateType", "from", "to",
//                                  "format", "file", "out", ...)
//   Import(s type, as values) -> (s out, s err)  the import command's type and values; the
//                                  reply comes once the import has finished
//   Library (property, s)          the path of the open library; empty while none is open
//
// The reply is what the command prints: its standard output and its standard error (the
// warnings of a command that did all it was asked). The arguments go through the command
// line's own checks. A refusal or failure is a bus error whose message is the command's
// standard error text and whose second argument, when the command ran, its standard output:
// org.quilldesk.Quilldesk.Error.Usage (a bad command line), .Failed, .SomeRefused (some of the
// items done and others failed). Values and replies are capped at 64 MiB; paths must be
// absolute, since the service runs in another working folder.
//
// Main thread only.

#ifndef QUILLDESK_APP_DELEGATE_SCRIPTING_SERVICE_H_
#define QUILLDESK_APP_DELEGATE_SCRIPTING_SERVICE_H_

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace qd {

class VXLedraLibrary;

inline constexpr qsizetype kMaximumScriptingBytes = 64 * 1024 * 1024;
inline const QString kScriptingUsageError = QStringLiteral("org.quilldesk.Quilldesk.Error.Usage");
inline const QString kScriptingFailedError = QStringLiteral("org.quilldesk.Quilldesk.Error.Failed");
inline const QString kScriptingSomeRefusedError = QStringLiteral("org.quilldesk.Quilldesk.Error.SomeRefused");

// The export command line ("export", "--entity", ...) of bus arguments; nothing, with the
// reason, for a key the command does not know or a value of the wrong kind.
std::optional<QStringList> exportCommandLine(const QVariantMap& arguments, QString* refusal);

class ScriptingService : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.quilldesk.Quilldesk.Scripting")
  Q_PROPERTY(QString Library READ library)

 public:
  using OpenLibrary = std::function<std::shared_ptr<VXLedraLibrary>()>;
  explicit ScriptingService(OpenLibrary openLibrary, QObject* parent = nullptr);
  bool registerOn(QDBusConnection bus);

  QString library() const;

 public Q_SLOTS:
  // The replies are delayed: errors is only there to give the reply its second text.
  Q_SCRIPTABLE QString Export(const QVariantMap& arguments, QString& errors);
  Q_SCRIPTABLE QString Import(const QString& type, const QStringList& values, QString& errors);

 private:
  // Runs the command after this call has returned, and replies when it is done.
  void runLater(const QStringList& commandLine);
  OpenLibrary openLibrary_;
};

}  // namespace qd

#endif  // QUILLDESK_APP_DELEGATE_SCRIPTING_SERVICE_H_
