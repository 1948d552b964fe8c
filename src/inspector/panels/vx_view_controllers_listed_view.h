// VXViewControllersListedView: the inspector's panel stack. It turns a list of panel class
// names into a vertical, scrollable stack of panel views, each panel showing the stack's
// document. Panels keep the height their forms or their own code give them; the stack packs
// them from the top without gaps whenever one changes its height, and gives each the width of
// the stack. Tab walks through the panels' fields from top to bottom. The stack owns its
// panels until the next list. Main thread only.

#ifndef QUILLDESK_INSPECTOR_PANELS_VX_VIEW_CONTROLLERS_LISTED_VIEW_H_
#define QUILLDESK_INSPECTOR_PANELS_VX_VIEW_CONTROLLERS_LISTED_VIEW_H_

#include "model/document_schema.h"
#include "uikit/vx_view_controller.h"

#include <QScrollArea>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <vector>

namespace qd {

// The document view of the stack: packs its child widgets vertically on every change of their
// sizes or visibility, and takes their summed height.
class VXViewControllersListedBackgroundView : public QWidget {
  Q_OBJECT

 public:
  explicit VXViewControllersListedBackgroundView(QWidget* parent = nullptr);
  void addPanelView(QWidget* view);
  void packVertically();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  bool packing_ = false;
};

class VXViewControllersListedScrollView : public QScrollArea {
  Q_OBJECT

 public:
  explicit VXViewControllersListedScrollView(QWidget* parent = nullptr);
  void scrollToTop();

 protected:
  void resizeEvent(QResizeEvent* event) override;
};

class VXViewControllersListedView : public QWidget {
  Q_OBJECT

 public:
  explicit VXViewControllersListedView(QWidget* parent = nullptr);
  ~VXViewControllersListedView() override;

  // Replaces all panels: the old ones get no document and go; a new one for each name that has
  // a registered class (a name without one is skipped and logged), showing the current document.
  void setViewControllersByNames(const QStringList& names);
  // Gives every panel the document.
  void setDocument(std::shared_ptr<DocumentSchema> document);
  const std::shared_ptr<DocumentSchema>& document() const { return document_; }

  const std::vector<std::unique_ptr<VXViewController>>& viewControllers() const { return panels_; }
  QStringList panelNames() const { return names_; }
  VXViewControllersListedScrollView* scrollView() const { return scrollView_; }
  VXViewControllersListedBackgroundView* documentView() const { return documentView_; }

 private:
  void dropPanels();
  void setDocumentOfPanels(const std::shared_ptr<DocumentSchema>& document);
  void updateTabOrder();

  std::shared_ptr<DocumentSchema> document_;
  std::vector<std::unique_ptr<VXViewController>> panels_;
  QStringList names_;  // of panels_, in order
  VXViewControllersListedScrollView* scrollView_;
  VXViewControllersListedBackgroundView* documentView_;
};

}  // namespace qd

#endif  // QUILLDESK_INSPECTOR_PANELS_VX_VIEW_CONTROLLERS_LISTED_VIEW_H_
