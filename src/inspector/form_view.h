// The view of an inspector controller made from its form: uic's class sets it up, then the
// form is finished (localised, base classes awoken). The form object stays with the caller.

#ifndef QUILLDESK_INSPECTOR_FORM_VIEW_H_
#define QUILLDESK_INSPECTOR_FORM_VIEW_H_

#include "uikit/form_loading.h"

#include <QWidget>

#include <memory>

namespace qd {

template <class Form>
QWidget* loadFormView(std::unique_ptr<Form>& form) {
  auto* view = new QWidget;
  form = std::make_unique<Form>();
  form->setupUi(view);
  finishFormLoad(view);
  return view;
}

}  // namespace qd

#endif  // QUILLDESK_INSPECTOR_FORM_VIEW_H_
