// AppSharedUserDefaultsController: binds the controls of a form to application preferences.
//
// A form names the preference of a control with the user-defined key "defaultsKey" (a dynamic
// property, stdset="0"). bind() finds every such control below a root and ties it to that key of
// the standard user defaults, both ways: the control shows the stored value (else the registered
// default), the user's change is stored at once, and a change stored elsewhere shows in the
// control. What a control holds:
//   checkable button (check box, radio button)   Bool
//   spin box                                     Int
//   double spin box                              Double
//   combo box                                    the current item's data when items carry data,
//                                                else the current index (Int)
//   line edit                                    String
// Other widgets with the key are left alone, with a warning. There is no way to bind to another
// defaults store: every controller works on UserDefaults::standard(). Main thread only.

#ifndef QUILLDESK_UIKIT_SHARED_USER_DEFAULTS_CONTROLLER_H_
#define QUILLDESK_UIKIT_SHARED_USER_DEFAULTS_CONTROLLER_H_

#include <QObject>
#include <QString>
#include <QStringList>

class QWidget;

namespace qd {

class UserDefaults;

inline constexpr char kDefaultsKeyProperty[] = "defaultsKey";

class AppSharedUserDefaultsController : public QObject {
  Q_OBJECT

 public:
  explicit AppSharedUserDefaultsController(QObject* parent = nullptr);

  // Binds root and every widget below it that carries a defaults key; the number bound.
  int bind(QWidget* root);

 private:
  void bindWidget(QWidget* widget, const QString& key);
};

// The preferences that dumpUserDefaults reports, in its order.
const QStringList& dumpedUserDefaultsKeys();
// Logs "  <key> = <value>" at info level for each of them, nil for a key without value.
void dumpUserDefaults(const UserDefaults& defaults);

}  // namespace qd

#endif  // QUILLDESK_UIKIT_SHARED_USER_DEFAULTS_CONTROLLER_H_
