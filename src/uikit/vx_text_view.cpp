/*
 * Configures a plain text edit once, in the constructor; typing, scrolling and painting stay those
 * of QPlainTextEdit.
 */
#include "uikit/vx_text_view.h"

#include <QFontDatabase>

namespace qd {

VXTextView::VXTextView(QWidget* parent) : QPlainTextEdit(parent) {
  setTabChangesFocus(true);
  setFocusPolicy(Qt::StrongFocus);
  setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
  document()->setDocumentMargin(0);
  setViewportMargins(0, 4, 0, 2);
}

}  // namespace qd
