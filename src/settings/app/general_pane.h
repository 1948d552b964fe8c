// The General pane of the application settings: the filing reminders (on or off, at the
// beginning or end of a week, month or quarter) and the update checks (check now, the beta
// channel, the help page). Every choice goes into the user defaults at once through its
// QyDefaults.
//
// Main thread only.

#ifndef QUILLDESK_SETTINGS_APP_GENERAL_PANE_H_
#define QUILLDESK_SETTINGS_APP_GENERAL_PANE_H_

#include <QUrl>
#include <QWidget>

#include <functional>

namespace qd {

class QyDefaults;

// The help page of the host in the user default "HelpHost": "<host>/help?ref=app".
QUrl generalHelpPage();

class GeneralPane : public QWidget {
  Q_OBJECT

 public:
  // checkForUpdates runs when the user presses the check button.
  explicit GeneralPane(std::function<void()> checkForUpdates, QWidget* parent = nullptr);

  QyDefaults* defaults() const { return defaults_; }

 private:
  QyDefaults* defaults_;
};

}  // namespace qd

#endif  // QUILLDESK_SETTINGS_APP_GENERAL_PANE_H_
