// LumoApplication: the application object. An exception escaping an event handler is logged
// and handed to the crash reporter instead of ending the program.

#ifndef QUILLDESK_APP_CRASH_LUMO_APPLICATION_H_
#define QUILLDESK_APP_CRASH_LUMO_APPLICATION_H_

#include <QApplication>

namespace qd {

class LumoManager;

class LumoApplication : public QApplication {
  Q_OBJECT

 public:
  LumoApplication(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;

  // Where caught exceptions go; the shared manager unless set.
  void setManager(LumoManager* manager) { manager_ = manager; }

 private:
  void reportException(const QString& what);
  LumoManager* manager_ = nullptr;
};

}  // namespace qd

#endif  // QUILLDESK_APP_CRASH_LUMO_APPLICATION_H_
