/*
 * Writes the text from debugInfoText() into a plain text view, both when the panel gets another
 * document and when the observer reports a change.
 */
#include "inspector/panels/vx_info_debug.h"

#include "inspector/panels/debug_info.h"
#include "ui_vx_info_debug.h"

#include <QPlainTextEdit>

namespace qd {

VXInfoDebug::VXInfoDebug(QObject* parent) : VXInfoPanel(parent) {}
VXInfoDebug::~VXInfoDebug() = default;

QWidget* VXInfoDebug::loadView() { return loadForm(ui_); }

QPlainTextEdit* VXInfoDebug::textView() const { return ui_ ? ui_->textView : nullptr; }

QString VXInfoDebug::info() const { return debugInfoText(document().get()); }

void VXInfoDebug::documentDidChange() {
  // The observer moves to the new document first, so later refreshes follow the one shown.
  observer_.setDocument(document());
  refresh();
}

void VXInfoDebug::refresh() { ui_->textView->setPlainText(info()); }

}  // namespace qd
