// The frame and the corner texts of stamped pages, drawn with Qt's painter into a PDF of
// one page per document, which the stamped file places over each of that document's pages.
// Qt embeds the font as a subset with a Unicode map, which the PDF standard fonts lack
// beyond Latin-1. Internal to the PDF export. Main thread.

#ifndef QUILLDESK_EXPORT_PDF_CORNER_OVERLAY_H_
#define QUILLDESK_EXPORT_PDF_CORNER_OVERLAY_H_

#include <QByteArray>
#include <QSizeF>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace qd {

// One page per entry, each of the paper's size as near as Qt's whole points allow; the
// drawing is placed for a page of exactly `paper`, with its origin at the top left of Qt's
// page, so the stamped page moves the overlay down by the height difference.
std::optional<QByteArray> drawCornerOverlays(const QSizeF& paper, const std::vector<std::array<QString, 4>>& corners);

}  // namespace qd

#endif  // QUILLDESK_EXPORT_PDF_CORNER_OVERLAY_H_
