/*
 * Measures the wrapped text and passes its height on by signal, from which the panel sets its own.
 * Edits and changes of width both start a new measurement.
 */
#include "inspector/panels/vx_info_notes.h"

#include "ui_vx_info_notes.h"

#include <QTextBlock>

#include <algorithm>
#include <cmath>

namespace qd {

namespace {

constexpr int kContentPadding = 8;
constexpr int kMinimumContentHeight = 41;
constexpr int kPanelChrome = 36 + 8;

}  // namespace

VXInfoNotesTextView::VXInfoNotesTextView(QWidget* parent) : VXTextView(parent) {
  connect(this, &QPlainTextEdit::textChanged, this, &VXInfoNotesTextView::updateHeightAccordingToContent);
}

int VXInfoNotesTextView::contentHeight() const {
  // Block heights are summed because the document size of a QPlainTextEdit counts lines, not
  // pixels. Text 60.2 high gives 61 + 8 = 69, and a panel of 113.
  double used = 0;
  for (QTextBlock block = document()->firstBlock(); block.isValid(); block = block.next())
    used += blockBoundingRect(block).height();
  return std::max(int(std::ceil(used)) + kContentPadding, kMinimumContentHeight);
}

void VXInfoNotesTextView::updateHeightAccordingToContent() { Q_EMIT contentHeightChanged(contentHeight()); }

void VXInfoNotesTextView::resizeEvent(QResizeEvent* event) {
  VXTextView::resizeEvent(event);
  // A new width wraps the lines anew.
  updateHeightAccordingToContent();
}

VXInfoNotes::VXInfoNotes(QObject* parent) : VXInfoPanel(parent) {}
VXInfoNotes::~VXInfoNotes() = default;

QWidget* VXInfoNotes::loadView() { return loadForm(ui_); }

VXInfoNotesTextView* VXInfoNotes::textView() const { return ui_ ? ui_->textView : nullptr; }

void VXInfoNotes::viewDidLoad() {
  VXInfoPanel::viewDidLoad();
  ui_->textView->setTag(kNotesTag);
  connect(ui_->textView, &VXInfoNotesTextView::contentHeightChanged, this, [this](int height) {
    // Resizing the view can resize the text view and emit the signal again; an equal height ends
    // that round.
    if (view()->height() != height + kPanelChrome) view()->resize(view()->width(), height + kPanelChrome);
  });
  // Sets the first height, as signals sent before the connection went unheard.
  ui_->textView->updateHeightAccordingToContent();
}

}  // namespace qd
