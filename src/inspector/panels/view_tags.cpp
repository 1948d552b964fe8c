/*
 * Reads a widget's tag from its dynamic property, its text view or its kind, and searches a widget
 * tree by that tag.
 */
#include "inspector/panels/view_tags.h"

#include "uikit/vx_text_view.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVariant>

namespace qd {

int viewTag(const QWidget* view) {
  // The property is asked first, so a form can override the tag of a VXTextView.
  const QVariant tag = view->property(kTagFormKey);
  if (tag.isValid()) return tag.toInt();
  if (const auto* textView = qobject_cast<const VXTextView*>(view)) return textView->tag();
  const bool control = qobject_cast<const QLineEdit*>(view) || qobject_cast<const QAbstractButton*>(view) ||
                       qobject_cast<const QComboBox*>(view) || qobject_cast<const QPlainTextEdit*>(view) ||
                       qobject_cast<const QAbstractSpinBox*>(view);
  return control ? 0 : -1;
}

QWidget* viewWithTag(QWidget* root, int tag) {
  // findChildren() returns descendants only, so root is tested separately.
  if (viewTag(root) == tag) return root;
  for (QWidget* view : root->findChildren<QWidget*>()) {
    if (viewTag(view) == tag) return view;
  }
  return nullptr;
}

}  // namespace qd
