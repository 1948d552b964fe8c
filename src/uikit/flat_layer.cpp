#include "uikit/flat_layer.h"

#include <QWidget>
#include <cmath>

namespace qd {

namespace {

// No colour fades in from the clear version of the target, as a missing colour draws nothing.
QColor startColour(const QColor& stored, const QColor& target) {
  if (stored.isValid()) return stored;
  QColor clear = target;
  clear.setAlphaF(0);
  return clear;
}

}  // namespace

FlatLayer::FlatLayer(QWidget* host) : QObject(host), host_(host) {}

QColor FlatLayer::presentedValue(const QByteArray& keyPath) const {
  if (const QVariantAnimation* running = animations_.value(keyPath))
    return running->currentValue().value<QColor>();
  return values_.value(keyPath);
}

void FlatLayer::animate(const QColor& colour, const QByteArray& keyPath, double seconds) {
  if (values_.contains(keyPath) && values_.value(keyPath) == colour) return;
  const QColor from = values_.value(keyPath);
  delete animations_.take(keyPath);
  values_.insert(keyPath, colour);
  const int milliseconds = int(std::lround(seconds * 1000));
  if (milliseconds > 0) {
    const QColor target = colour.isValid() ? colour : QColor(0, 0, 0, 0);
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(startColour(from, target));
    animation->setEndValue(target);
    animation->setDuration(milliseconds);
    if (host_)
      connect(animation, &QVariantAnimation::valueChanged, host_, [host = host_] { host->update(); });
    animations_.insert(keyPath, animation);
    // Kept when it ends, so that it goes on presenting its end value, like a filled animation.
    animation->start(QAbstractAnimation::KeepWhenStopped);
  }
  if (host_) host_->update();
}

void FlatLayer::removeAllAnimations() {
  qDeleteAll(animations_);
  animations_.clear();
  if (host_) host_->update();
}

}  // namespace qd
