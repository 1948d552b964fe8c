// SettingsWindow: the application settings, one pane at a time, chosen by exclusive toolbar
// actions over a stack of panes. The toolbar is hidden when there is only one pane. Every
// pane stores its choices at once; closing the window saves nothing.
//
// Main thread only.

#ifndef QUILLDESK_SETTINGS_APP_SETTINGS_WINDOW_H_
#define QUILLDESK_SETTINGS_APP_SETTINGS_WINDOW_H_

#include <QIcon>
#include <QMainWindow>
#include <QString>

class QActionGroup;
class QStackedWidget;
class QToolBar;

namespace qd {

struct SettingsPane {
  QString identifier;  // "general", "ocr"
  QString title;
  QIcon icon;
  QWidget* content = nullptr;  // owned by the window once added
};

class SettingsWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit SettingsWindow(QWidget* parent = nullptr);

  void addPane(const SettingsPane& pane);
  // Shows the pane of identifier; false when there is none.
  bool selectPane(const QString& identifier);
  QString currentPane() const;
  QWidget* pane(const QString& identifier) const;
  QToolBar* toolBar() const { return toolBar_; }

 private:
  QToolBar* toolBar_ = nullptr;
  QActionGroup* actions_ = nullptr;
  QStackedWidget* stack_ = nullptr;
};

}  // namespace qd

#endif  // QUILLDESK_SETTINGS_APP_SETTINGS_WINDOW_H_
