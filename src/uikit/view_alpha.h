// The alpha value of a widget: the opacity with which it and its children are drawn.
//
// Qt widgets have no alpha of their own; an opacity effect draws the widget's subtree with the
// alpha, as the views of the application's design expect. Alpha 1 removes that effect again.
// Another kind of graphics effect on the widget is left in place, and the widget counts as
// opaque. Main thread only.

#ifndef QUILLDESK_UIKIT_VIEW_ALPHA_H_
#define QUILLDESK_UIKIT_VIEW_ALPHA_H_

class QWidget;

namespace qd {

double alphaValue(const QWidget* widget);
// Clamped to 0...1.
void setAlphaValue(QWidget* widget, double alpha);

}  // namespace qd

#endif  // QUILLDESK_UIKIT_VIEW_ALPHA_H_
