// A view controller's viewDidAppear and viewWillDisappear on this system: calls when its
// view is shown and when it is hidden, once per change. Main thread only.

#ifndef QUILLDESK_UIKIT_VIEW_VISIBILITY_H_
#define QUILLDESK_UIKIT_VIEW_VISIBILITY_H_

#include <functional>

class QObject;
class QWidget;

namespace qd {

// The calls stop when owner or the view goes.
void observeViewVisibility(QWidget* view, QObject* owner, std::function<void()> appeared,
                           std::function<void()> disappearing);

}  // namespace qd

#endif  // QUILLDESK_UIKIT_VIEW_VISIBILITY_H_
