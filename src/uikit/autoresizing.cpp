#include "uikit/autoresizing.h"

#include <QWidget>
#include <cmath>

namespace qd {

namespace {

constexpr char kMaskProperty[] = "_qd_autoresizingMask";

struct Span {
  double before;  // margin before the child
  double extent;  // the child's size
  double after;   // margin after the child
};

// Shares delta among the flexible parts of span, in proportion to their extent (evenly when
// they are all empty).
Span resized(Span span, double delta, bool flexBefore, bool flexExtent, bool flexAfter) {
  const double total =
      (flexBefore ? span.before : 0) + (flexExtent ? span.extent : 0) + (flexAfter ? span.after : 0);
  const int flexibleCount = int(flexBefore) + int(flexExtent) + int(flexAfter);
  if (flexibleCount == 0) return span;
  auto share = [&](bool flexible, double part) {
    if (!flexible) return 0.0;
    return total > 0 ? delta * part / total : delta / flexibleCount;
  };
  return {span.before + share(flexBefore, span.before), span.extent + share(flexExtent, span.extent),
          span.after + share(flexAfter, span.after)};
}

}  // namespace

int autoresizingMask(const QWidget* widget) { return widget->property(kMaskProperty).toInt(); }

void setAutoresizingMask(QWidget* widget, int mask) { widget->setProperty(kMaskProperty, mask); }

void autoresizeChildren(QWidget* parent, const QSize& oldSize) {
  if (!oldSize.isValid()) return;
  const QSize newSize = parent->size();
  for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    const int mask = autoresizingMask(child);
    if (mask == kNotSizable || child->isWindow()) continue;
    const QRect frame = child->geometry();
    const Span horizontal = resized(
        {double(frame.x()), double(frame.width()), double(oldSize.width() - frame.right() - 1)},
        newSize.width() - oldSize.width(), mask & kMinXMargin, mask & kWidthSizable, mask & kMaxXMargin);
    // Top to bottom: the top margin comes first on screen.
    const Span vertical = resized(
        {double(frame.y()), double(frame.height()), double(oldSize.height() - frame.bottom() - 1)},
        newSize.height() - oldSize.height(), mask & kMaxYMargin, mask & kHeightSizable, mask & kMinYMargin);
    child->setGeometry(int(std::lround(horizontal.before)), int(std::lround(vertical.before)),
                       int(std::lround(horizontal.extent)), int(std::lround(vertical.extent)));
  }
}

}  // namespace qd
