// The window process on the session bus: org.freedesktop.Application at
// /org/quilldesk/Quilldesk, the interface desktops use to start and activate an application
// and to open files with it. Each call hands its request to the delegate and replies at
// once; the delegate handles it when set-up has finished.
//
// Main thread only.

#ifndef QUILLDESK_APP_DELEGATE_APPLICATION_SERVICE_H_
#define QUILLDESK_APP_DELEGATE_APPLICATION_SERVICE_H_

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

namespace qd {

class VXAppDelegate;

class ApplicationService : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

 public:
  explicit ApplicationService(VXAppDelegate& delegate, QObject* parent = nullptr);
  // False, with a log line, when the path is taken or there is no bus.
  bool registerOn(QDBusConnection bus);

 public Q_SLOTS:
  Q_SCRIPTABLE void Activate(const QVariantMap& platformData);
  Q_SCRIPTABLE void Open(const QStringList& uris, const QVariantMap& platformData);
  Q_SCRIPTABLE void ActivateAction(const QString& actionName, const QVariantList& parameter,
                                   const QVariantMap& platformData);

 private:
  void takeActivationToken(const QVariantMap& platformData);
  VXAppDelegate& delegate_;
};

// The name of the process that sent the current call ("quilldesk-share"), for the log.
QString callerProcessName(const QDBusConnection& bus, const QString& sender);

}  // namespace qd

#endif  // QUILLDESK_APP_DELEGATE_APPLICATION_SERVICE_H_
