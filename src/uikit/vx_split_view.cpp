/*
 * Lays out two child widgets on either side of a draggable divider, along one axis chosen by the
 * orientation. The panes' own current sizes are the state: setting the divider position or
 * clamping to the limits only resizes the panes, and the layout step then reads those sizes back
 * and places everything. A drag therefore runs from the divider widget through the clamp and the
 * virtual position setter to a new layout. The collapsible variant overrides the setter and the
 * layout, and keeps its toggle controls in step with the outcome.
 */
#include "uikit/vx_split_view.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "foundation/logger.h"
#include "uikit/form_bool.h"
#include "uikit/form_keys.h"
#include "uikit/view_geometry.h"

namespace qd {

// The divider: one pixel drawn, a few more on each side to grab, above both panes.
class VXSplitDivider : public QWidget {
 public:
  static constexpr int kGrabMargin = 3;

  explicit VXSplitDivider(VXSplitView* split) : QWidget(split), split_(split) {}

  void updateCursor() { setCursor(split_->isVertical() ? Qt::SplitHCursor : Qt::SplitVCursor); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // The line lies kGrabMargin into the widget, which placeDivider() starts that much before the
    // left pane's end, so it is drawn exactly in the gap between the panes.
    const QRect line =
        split_->isVertical() ? QRect(kGrabMargin, 0, 1, height()) : QRect(0, kGrabMargin, width(), 1);
    painter.fillRect(line, palette().color(QPalette::Mid));
  }
  void mousePressEvent(QMouseEvent* event) override {
    // Remembers how far from the line the press fell, so the divider does not jump when the drag
    // begins: a press at 5 stores 2, as the line lies at 3.
    grabOffset_ = along(event->position()) - kGrabMargin;
    event->accept();
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (!(event->buttons() & Qt::LeftButton)) return;
    // The divider moves under the pointer while it is dragged, so the position is taken in the
    // split view's coordinates, which stay put.
    split_->dragDivider(along(mapTo(split_, event->position().toPoint())) - grabOffset_);
  }

 private:
  double along(QPointF point) const { return split_->isVertical() ? point.x() : point.y(); }

  VXSplitView* split_;
  double grabOffset_ = 0;
};

namespace {

// A stored limit of 0 is not set; a negative one counts as 0.
double effectiveLimit(double stored, double extent, double otherStored) {
  if (stored != 0) return std::max(stored, 0.0);
  // An unset limit is what the other pane's opposite limit leaves over, without counting the
  // divider: with an extent of 500, a stored maxleft of 300 and no minright, minRight() gives 200.
  return std::max(extent - std::max(otherStored, 0.0), 0.0);
}

}  // namespace

VXSplitView::VXSplitView(QWidget* parent) : QWidget(parent), divider_(new VXSplitDivider(this)) {
  divider_->updateCursor();
}

VXSplitView::~VXSplitView() = default;

void VXSplitView::setVertical(bool vertical) {
  if (vertical == vertical_) return;
  vertical_ = vertical;
  divider_->updateCursor();
  // The layout keeps the panes' positions across the split, which the old orientation set.
  for (QWidget* pane : panes()) pane->move(0, 0);
  updateSplitview();
}

double VXSplitView::extent() const { return vertical_ ? view::width(this) : view::height(this); }

double VXSplitView::minLeft() const { return effectiveLimit(storedMinLeft_, extent(), storedMaxRight_); }
double VXSplitView::minRight() const { return effectiveLimit(storedMinRight_, extent(), storedMaxLeft_); }
double VXSplitView::maxLeft() const { return effectiveLimit(storedMaxLeft_, extent(), storedMinRight_); }
double VXSplitView::maxRight() const { return effectiveLimit(storedMaxRight_, extent(), storedMinLeft_); }

QWidgetList VXSplitView::panes() const {
  QWidgetList panes;
  for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    // The divider is a child too, and dialogs or menus parented to the split view are windows;
    // neither may count as a pane. Qt reorders the child list when a widget is raised or lowered,
    // so doing that to a pane can swap left and right.
    if (child != divider_ && !child->isWindow()) panes << child;
  }
  return panes;
}

QWidget* VXSplitView::leftPane() const {
  const QWidgetList all = panes();
  return all.size() > 0 ? all[0] : nullptr;
}

QWidget* VXSplitView::rightPane() const {
  const QWidgetList all = panes();
  return all.size() > 1 ? all[1] : nullptr;
}

double VXSplitView::paneExtent(const QWidget* pane) const {
  return vertical_ ? view::width(pane) : view::height(pane);
}

void VXSplitView::setPaneExtent(QWidget* pane, double extent) {
  if (vertical_) {
    view::setWidth(pane, extent);
  } else {
    view::setHeight(pane, extent);
  }
}

bool VXSplitView::event(QEvent* event) {
  const QByteArray key = setDynamicPropertyName(this, event);
  if (!key.isEmpty()) applyFormKey(key, property(key.constData()));
  // A split view moved into another view must already have its two panes.
  if (event->type() == QEvent::ParentChange && parentWidget() && panes().size() != 2)
    softAssertFailed("!!(self.subviews.count == 2)", QString());
  return QWidget::event(event);
}

void VXSplitView::applyFormKey(const QByteArray& key, const QVariant& value) {
  // Text that is no number converts to 0, which the limits read as not set. A new value is only
  // stored here and takes effect at the next layout.
  const auto number = [](const QVariant& v) { return double(v.toFloat()); };
  const FormKeyHandler handlers[] = {
      {{QStringLiteral("minleft"), QStringLiteral("mintop")},
       [&](const QVariant& v) { storedMinLeft_ = number(v); }},
      {{QStringLiteral("maxleft"), QStringLiteral("maxtop")},
       [&](const QVariant& v) { storedMaxLeft_ = number(v); }},
      {{QStringLiteral("minright"), QStringLiteral("minbottom")},
       [&](const QVariant& v) { storedMinRight_ = number(v); }},
      {{QStringLiteral("maxright"), QStringLiteral("maxbottom")},
       [&](const QVariant& v) { storedMaxRight_ = number(v); }},
      {{QStringLiteral("fixright"), QStringLiteral("fixbottom")},
       [&](const QVariant& v) { fixRight_ = formBool(v); }},
  };
  handleFormKey(key, value, handlers);
}

void VXSplitView::awakeFromForm() {
  if (panes().size() != 2)
    softAssertFailed("self.subviews.count == 2",
                     QStringLiteral("We need exactly 2 subviews, not more not less"));
}

void VXSplitView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  resizeSubviews();
}

void VXSplitView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  updateSplitview();
}

void VXSplitView::resizeSubviews() {
  QWidget* left = leftPane();
  QWidget* right = rightPane();
  if (!left || !right) return;
  // The minimum is applied last, so it wins over a smaller maximum: limits of 200 and 100 give
  // 200. The clamped right extent matters only with fixRight, because otherwise the layout gives
  // the right pane whatever the left one leaves.
  setPaneExtent(left, std::max(minLeft(), std::min(maxLeft(), paneExtent(left))));
  setPaneExtent(right, std::max(minRight(), std::min(maxRight(), paneExtent(right))));
  updateSplitview();
}

void VXSplitView::updateSplitview() {
  QWidget* left = leftPane();
  QWidget* right = rightPane();
  if (!left || !right) return;
  const int thickness = int(dividerThickness());
  const int total = vertical_ ? width() : height();
  const int across = vertical_ ? height() : width();
  const int rightExtent = vertical_ ? right->width() : right->height();
  const int leftExtent = vertical_ ? left->width() : left->height();
  // With a total of 500 and a right pane of 150, fixRight gives the left pane 349 and starts the
  // right one at 350. Without it, a left pane of 300 stays and the right one gets 199. A fixed
  // right pane wider than the view leaves the left one 0 and is itself cut to 499.
  const int newLeft =
      fixRight_ ? std::max(total - rightExtent - thickness, 0) : std::min(leftExtent, total - thickness);
  const int rightStart = newLeft + thickness;
  if (vertical_) {
    left->setGeometry(left->x(), left->y(), newLeft, across);
    right->setGeometry(rightStart, right->y(), total - rightStart, across);
  } else {
    left->setGeometry(left->x(), left->y(), across, newLeft);
    right->setGeometry(right->x(), rightStart, across, total - rightStart);
  }
  placeDivider();
  didResizeSubviews();
}

void VXSplitView::setDividerPosition(double position) {
  QWidget* left = leftPane();
  QWidget* right = rightPane();
  if (!left || !right) return;
  setPaneExtent(left, std::max(position, 0.0));
  // Both panes are sized so that the next layout lands on the same position whichever side is
  // fixed: position 300 of 500 gives 300 and 199, and fixRight computes 500 - 199 - 1 = 300 again.
  setPaneExtent(right, std::max(extent() - position - dividerThickness(), 0.0));
}

void VXSplitView::dragDivider(double position) {
  // std::clamp is undefined when its lower bound exceeds the upper one, so the upper bound is
  // raised to minLeft() if the limits conflict. The setter is virtual, so a drag also goes through
  // the collapsible view's override.
  setDividerPosition(std::clamp(position, minLeft(), std::max(minLeft(), maxLeft())));
  adjustSubviews();
}

void VXSplitView::placeDivider() {
  QWidget* left = leftPane();
  const int at = left ? int(paneExtent(left)) : 0;
  const int margin = VXSplitDivider::kGrabMargin;
  const int thickness = int(dividerThickness());
  if (vertical_) {
    divider_->setGeometry(at - margin, 0, thickness + 2 * margin, height());
  } else {
    divider_->setGeometry(0, at - margin, width(), thickness + 2 * margin);
  }
  // Raised at every layout because a pane added later would otherwise cover the grab margins. This
  // leaves the order of the panes among themselves unchanged.
  divider_->raise();
}

VXSplitViewCollapsable::VXSplitViewCollapsable(QWidget* parent) : VXSplitView(parent) {}

bool VXSplitViewCollapsable::canCollapse(const QWidget* pane) const { return pane && pane == rightPane(); }

bool VXSplitViewCollapsable::isCollapsed() const {
  const QWidget* left = leftPane();
  // An ordinary layout leaves at least the divider's pixel free, so a left pane of the full extent
  // counts as collapsed even when the flag is not set.
  return rightCollapsed_ || (left && paneExtent(left) == extent());
}

void VXSplitViewCollapsable::setDividerPosition(double position) {
  // Moving the divider so far that it and the right pane no longer fit collapses that pane.
  rightCollapsed_ = canCollapse(rightPane()) && position + dividerThickness() > extent();
  if (QWidget* right = rightPane()) right->setVisible(!rightCollapsed_);
  // On a collapse the panes keep their sizes here; updateSplitview() then stretches the left one
  // over the whole view.
  if (!rightCollapsed_) VXSplitView::setDividerPosition(position);
}

void VXSplitViewCollapsable::updateSplitview() {
  // The base layout reaches updateToggle() through didResizeSubviews(); the collapsed path skips
  // that layout and so must call it itself.
  if (!isCollapsed()) return VXSplitView::updateSplitview();
  if (QWidget* left = leftPane()) left->setGeometry(rect());
  updateToggle();
}

void VXSplitViewCollapsable::updateToggle() {
  const bool collapsed = isCollapsed();
  if (toggleButton_) toggleButton_->setChecked(collapsed);
  if (toggleGroupView_) toggleGroupView_->setVisible(collapsed);
}

void VXSplitViewCollapsable::doToggleCollapse(QObject*) {
  if (isCollapsed()) {
    const double target = extent() - minRight();
    if (lastDividerPosition_ < 1) lastDividerPosition_ = target;
    // The view may have shrunk while collapsed, so the remembered position is capped to leave the
    // right pane its minimum: with an extent of 500, a minimum of 100 and a remembered 450, the
    // divider returns to 400. A remembered value below 1 means there is no usable position, and
    // the cap itself is used.
    setDividerPosition(std::min(lastDividerPosition_, target));
  } else {
    // Must be read before the collapse, since the layout below widens the left pane to the full
    // extent.
    if (QWidget* left = leftPane()) lastDividerPosition_ = paneExtent(left);
    setDividerPosition(extent());
  }
  adjustSubviews();
}

}  // namespace qd
