// VXSplitView: the two-pane split view of the application's forms.
//
// The first child widget is the left pane (the top one when the panes are stacked), the second
// the right (bottom) pane; a one-pixel divider lies between them. Forms give the pane limits and
// the side that keeps its size through user-defined keys (dynamic properties):
//
//   minleft, mintop          stored minimum of the left pane       (0: not set)
//   maxleft, maxtop          stored maximum of the left pane       (0: not set)
//   minright, minbottom      stored minimum of the right pane      (0: not set)
//   maxright, maxbottom      stored maximum of the right pane      (0: not set)
//   fixRight, fixBottom      the right pane keeps its size when the split view resizes
//
// An unset limit follows from the other pane's stored limit and the current extent, so the
// effective limits are computed anew at every layout. The user drags the divider between
// minLeft() and maxLeft(). A split view with another number of panes than two is a broken form:
// it logs a soft assertion when it gets a parent and when its form is complete, and goes on.
// Main thread only.

#ifndef QUILLDESK_UIKIT_VX_SPLIT_VIEW_H_
#define QUILLDESK_UIKIT_VX_SPLIT_VIEW_H_

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include "uikit/form_loading.h"

namespace qd {

class VXSplitDivider;

class VXSplitView : public QWidget, public FormAwakening {
  Q_OBJECT
  // Side by side (a vertical divider) when true, the default; stacked when false.
  Q_PROPERTY(bool vertical READ isVertical WRITE setVertical)

 public:
  explicit VXSplitView(QWidget* parent = nullptr);
  ~VXSplitView() override;

  bool isVertical() const { return vertical_; }
  void setVertical(bool vertical);

  // The effective limits of the panes' extents along the split (widths side by side).
  double minLeft() const;
  double maxLeft() const;
  double minRight() const;
  double maxRight() const;
  bool fixRight() const { return fixRight_; }

  double dividerThickness() const { return 1.0; }

  // The two panes in child order; nullptr where a pane is missing.
  QWidget* leftPane() const;
  QWidget* rightPane() const;

  // Places the divider: the left pane gets the extent position, the right pane the rest. Not
  // bound by the limits, as when code moves the divider; adjustSubviews() lays out afterwards.
  virtual void setDividerPosition(double position);
  void adjustSubviews() { updateSplitview(); }

  // Lays the panes out from their current frames: the left pane keeps its extent as far as it
  // fits (with fixRight, the right pane keeps its extent and the left pane takes the rest), and
  // the right pane fills what remains after the divider.
  virtual void updateSplitview();
  // Clamps both panes to their limits, then lays them out.
  void resizeSubviews();

  void awakeFromForm() override;

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  // After every layout; the collapsible split view updates its toggle here.
  virtual void didResizeSubviews() {}
  // Whether the pane may be collapsed by moving the divider to the edge.
  virtual bool canCollapse(const QWidget* pane) const { return false; }

  double extent() const;  // along the split
  double paneExtent(const QWidget* pane) const;
  void setPaneExtent(QWidget* pane, double extent);

 private:
  friend class VXSplitDivider;
  void applyFormKey(const QByteArray& key, const QVariant& value);
  QWidgetList panes() const;
  void dragDivider(double position);
  void placeDivider();

  bool vertical_ = true;
  double storedMinLeft_ = 0;
  double storedMinRight_ = 0;
  double storedMaxLeft_ = 0;
  double storedMaxRight_ = 0;
  bool fixRight_ = false;
  VXSplitDivider* divider_;
};

// A split view whose right pane a button collapses and restores. The toggle button shows the
// collapsed state (checked while collapsed) and the toggle group view is shown only while the
// pane is collapsed. The left pane's width before collapsing is remembered for restoring.
class VXSplitViewCollapsable : public VXSplitView {
  Q_OBJECT

 public:
  explicit VXSplitViewCollapsable(QWidget* parent = nullptr);

  QAbstractButton* toggleButton() const { return toggleButton_; }
  void setToggleButton(QAbstractButton* button) { toggleButton_ = button; }
  QWidget* toggleGroupView() const { return toggleGroupView_; }
  void setToggleGroupView(QWidget* view) { toggleGroupView_ = view; }

  // The right pane is collapsed, or the left pane spans the whole split view.
  bool isCollapsed() const;
  double lastDividerPosition() const { return lastDividerPosition_; }

  void setDividerPosition(double position) override;
  void updateSplitview() override;
  void updateToggle();

 public Q_SLOTS:
  void doToggleCollapse(QObject* sender);

 protected:
  void didResizeSubviews() override { updateToggle(); }
  bool canCollapse(const QWidget* pane) const override;

 private:
  QPointer<QAbstractButton> toggleButton_;
  QPointer<QWidget> toggleGroupView_;
  bool rightCollapsed_ = false;
  double lastDividerPosition_ = 0;
};

}  // namespace qd

#endif  // QUILLDESK_UIKIT_VX_SPLIT_VIEW_H_
