// Committing what a window is editing, before it closes, a sheet is confirmed or a selection
// moves.

#ifndef QUILLDESK_UIKIT_END_EDITING_H_
#define QUILLDESK_UIKIT_END_EDITING_H_

class QWidget;

namespace qd {

// Takes the focus away from the widget being edited, gives it back once and takes it away
// again, so that a field commits its text (it loses the focus, gains it and loses it once
// more) and an item view's open cell editor commits and closes (the view gets the focus back
// in its place). Afterwards no widget of the window has the focus. A window without a focus
// widget is left as it is. Main thread only.
void forceEndEditing(QWidget* window);

}  // namespace qd

#endif  // QUILLDESK_UIKIT_END_EDITING_H_
