// Tags of the inspector's views, by which the focus finds its field again after a rebuild of
// the panels: a form gives a field the user-defined key "vxTag", a VXTextView has its own tag.
// Other controls count as tag 0 and containers as untagged (-1). Main thread only.

#ifndef QUILLDESK_INSPECTOR_PANELS_VIEW_TAGS_H_
#define QUILLDESK_INSPECTOR_PANELS_VIEW_TAGS_H_

class QWidget;

namespace qd {

inline constexpr char kTagFormKey[] = "vxTag";

int viewTag(const QWidget* view);
// The first view at or below root with the tag, in tree order; nullptr for none.
QWidget* viewWithTag(QWidget* root, int tag);

}  // namespace qd

#endif  // QUILLDESK_INSPECTOR_PANELS_VIEW_TAGS_H_
