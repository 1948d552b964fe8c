// Finishing a form after uic's setupUi() has built it.
//
// The texts of a form are set at the very end of setupUi(), after its user-defined keys, so
// work that needs the texts (localisation) runs afterwards, in finishFormLoad(). It first
// applies the "localizeName" key (any value localises that widget, and what it contains, at
// once), then lets every object of the base classes (views, windows, menus) do its at-load
// work, root first, then the descendants in tree order. Main thread only.

#ifndef QUILLDESK_UIKIT_FORM_LOADING_H_
#define QUILLDESK_UIKIT_FORM_LOADING_H_

class QWidget;

namespace qd {

// Base classes whose objects have work to do once their form is complete.
class FormAwakening {
 public:
  virtual ~FormAwakening() = default;
  virtual void awakeFromForm() = 0;
};

void finishFormLoad(QWidget* root);

}  // namespace qd

#endif  // QUILLDESK_UIKIT_FORM_LOADING_H_
