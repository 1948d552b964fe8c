/*
 * Turns a widget's show and hide events into paired callbacks, through an event filter that
 * belongs to the owner and remembers the last state reported.
 */
#include "uikit/view_visibility.h"

#include <QEvent>
#include <QWidget>

namespace qd {

namespace {

class VisibilityFilter : public QObject {
 public:
  VisibilityFilter(QObject* owner, std::function<void()> appeared, std::function<void()> disappearing)
      : QObject(owner), appeared_(std::move(appeared)), disappearing_(std::move(disappearing)) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    // The flag drops repeated events of one kind and changes before the callback, so a callback
    // that hides the view again meets the new state.
    if (event->type() == QEvent::Show && !visible_) {
      visible_ = true;
      if (appeared_) appeared_();
    } else if (event->type() == QEvent::Hide && visible_) {
      visible_ = false;
      if (disappearing_) disappearing_();
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> appeared_;
  std::function<void()> disappearing_;
  // Starts false, so observe a view before it is first shown: a hide without an earlier show is
  // not reported.
  bool visible_ = false;
};

}  // namespace

void observeViewVisibility(QWidget* view, QObject* owner, std::function<void()> appeared,
                           std::function<void()> disappearing) {
  view->installEventFilter(new VisibilityFilter(owner, std::move(appeared), std::move(disappearing)));
}

}  // namespace qd
