// ChooseLibraryWindow: shown when no library could be opened. It offers a new library, the
// open panel and the recent libraries (a double click or Open opens one).
//
// Main thread only.

#ifndef QUILLDESK_APP_DELEGATE_CHOOSE_LIBRARY_WINDOW_H_
#define QUILLDESK_APP_DELEGATE_CHOOSE_LIBRARY_WINDOW_H_

#include <QList>
#include <QUrl>
#include <QVariantMap>
#include <QWidget>

class QListWidget;

namespace qd {

class ChooseLibraryWindow : public QWidget {
  Q_OBJECT

 public:
  // recent: as recentDocuments() gives them.
  explicit ChooseLibraryWindow(const QList<QVariantMap>& recent, QWidget* parent = nullptr);

  QListWidget* recentList() const { return recent_; }

 Q_SIGNALS:
  void openRequested(const QUrl& url);
  void openPanelRequested();
  // The user closed the window (not hidden because a library opens).
  void closedByUser();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void openSelected();
  QListWidget* recent_ = nullptr;
};

}  // namespace qd

#endif  // QUILLDESK_APP_DELEGATE_CHOOSE_LIBRARY_WINDOW_H_
