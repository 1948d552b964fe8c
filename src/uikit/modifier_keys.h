// The modifier keys held right now, under the names the application's commands use: Option
// is Alt and Command is Ctrl on this system. The state is asked of the window system at each
// call, so a key pressed after a drag started counts when the drop happens (window managers
// that take Alt together with a mouse press never let it reach the drag). Main thread.

#ifndef QUILLDESK_UIKIT_MODIFIER_KEYS_H_
#define QUILLDESK_UIKIT_MODIFIER_KEYS_H_

namespace qd {

bool optionKeyIsDown();
bool shiftKeyIsDown();
bool commandKeyIsDown();

}  // namespace qd

#endif  // QUILLDESK_UIKIT_MODIFIER_KEYS_H_
