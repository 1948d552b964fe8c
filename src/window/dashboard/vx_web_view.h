// VXWebView: the dashboard's web view. Files dropped on it go to the library window, as if
// dropped there: neither the view nor the engine's widget inside it takes drops, so the drag
// passes up to the window. Its context menu is the engine's without the reload item. Main
// thread only.

#ifndef QUILLDESK_WINDOW_DASHBOARD_VX_WEB_VIEW_H_
#define QUILLDESK_WINDOW_DASHBOARD_VX_WEB_VIEW_H_

#include <QWebEngineView>

class QMenu;

namespace qd {

class VXWebView : public QWebEngineView {
  Q_OBJECT

 public:
  explicit VXWebView(QWidget* parent = nullptr);

  // Takes the reload item out of a context menu of this view and logs every other item.
  void removeReload(QMenu* menu) const;

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool event(QEvent* event) override;
};

}  // namespace qd

#endif  // QUILLDESK_WINDOW_DASHBOARD_VX_WEB_VIEW_H_
