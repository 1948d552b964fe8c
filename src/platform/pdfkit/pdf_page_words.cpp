// The words of a page, read by poppler and brought into page space.

#include "platform/pdfkit/pdf_page.h"

#include "platform/pdfkit/pdf_document_p.h"

#include <QRegularExpression>

namespace qd {

namespace {

// poppler measures text in display space: the crop box turned by the page's rotation,
// origin at its top-left corner, y downward. Back to page space: undo the turn, add the
// crop box's corner, flip y upward.
QPointF displayToPage(QPointF d, const QRectF& crop, int rotation) {
  double left = crop.left(), bottom = crop.top(), right = crop.right(), top = crop.bottom();
  switch (rotation) {
    case 90: return {left + d.y(), bottom + d.x()};
    case 180: return {right - d.x(), bottom + d.y()};
    case 270: return {right - d.y(), top - d.x()};
    default: return {left + d.x(), top - d.y()};
  }
}

QRectF displayToPage(const QRectF& display, const QRectF& crop, int rotation) {
  return QRectF(displayToPage(display.topLeft(), crop, rotation),
                displayToPage(display.bottomRight(), crop, rotation))
      .normalized();
}

QRectF toQRect(const poppler::rectf& r) { return QRectF(r.x(), r.y(), r.width(), r.height()); }

// poppler's words hardly ever hold whitespace, but a word is defined as a run without it,
// so a box that does is split by the glyph boxes (when they match the characters).
void appendWords(const poppler::text_box& box, const QRectF& crop, int rotation, std::vector<PdfWord>& words) {
  static const QRegularExpression kRun(QStringLiteral("\\S+"));
  poppler::byte_array utf8 = box.text().to_utf8();
  QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  PdfWord word;
  word.displayTurns = box.rotation();
  if (box.has_font_info()) {
    word.fontName = QString::fromStdString(box.get_font_name());
    word.fontSize = box.get_font_size();
  }
  QRectF whole = toQRect(box.bbox());
  QList<uint> codePoints = text.toUcs4();
  auto matches = kRun.globalMatch(text);
  while (matches.hasNext()) {
    QRegularExpressionMatch match = matches.next();
    PdfWord part = word;
    part.text = match.captured();
    part.displayBounds = whole;
    bool wholeBox = match.capturedStart() == 0 && match.capturedLength() == text.size();
    if (!wholeBox) {
      int from = text.left(match.capturedStart()).toUcs4().size();
      int count = part.text.toUcs4().size();
      QRectF glyphs;
      for (int i = from; i < from + count && i < codePoints.size(); ++i) {
        glyphs |= toQRect(box.char_bbox(static_cast<size_t>(i)));
      }
      if (!glyphs.isEmpty()) part.displayBounds = glyphs;
    }
    part.bounds = displayToPage(part.displayBounds, crop, rotation);
    part.spaceAfter = !matches.hasNext() ? box.has_space_after() : true;
    words.push_back(std::move(part));
  }
}

// poppler copies the document's whole cross-reference table for every page whose text it
// reads, so reading every page of a large document would take the square of its size. A
// page of a larger document is read from a copy of the run of pages it stands in, which the
// next pages of a pass through the document share.
constexpr int kPagesReadInPlace = 256;

}  // namespace

std::vector<PdfWord> PdfPage::words() const {
  std::vector<PdfWord> words;
  if (!document_) return words;
  std::lock_guard lock(document_->m_->mutex);
  int pageIndex = index();
  if (pageIndex < 0) return words;
  PdfDocument::Members& members = *document_->m_;
  PdfDocument::Members* source = &members;
  const int pageCount = document_->pageCount();
  if (pageCount > kPagesReadInPlace) {
    const int first = pageIndex - pageIndex % kPagesReadInPlace;
    const int end = std::min(first + kPagesReadInPlace, pageCount);
    if (!members.wordsRun || members.wordsRunFirst != first) {
      std::shared_ptr<PdfDocument> run = PdfDocument::create();
      for (int i = first; i < end; ++i) run->insertCopyOfPage(document_->page(i), i - first);
      members.wordsRun = std::move(run);
      members.wordsRunFirst = first;
    }
    // A page that would not copy leaves the run short; its pages are then read in place.
    if (members.wordsRun->pageCount() == end - first) {
      source = members.wordsRun->m_.get();
      pageIndex -= first;
    }
  }
  poppler::document* document = source->popplerDocument();
  if (!document) return words;
  std::unique_ptr<poppler::page> page(document->create_page(pageIndex));
  if (!page) return words;
  QRectF crop = cropBox();
  int turn = rotation();
  for (const poppler::text_box& box : page->text_list(poppler::page::text_list_include_font)) {
    appendWords(box, crop, turn, words);
  }
  return words;
}

}  // namespace qd
