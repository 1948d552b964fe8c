// PDFs of documents: their stored files joined into one file, or stamped copies in which
// every source page is placed, scaled to fit and never rasterised (its text stays
// extractable), into a frame on a page of the chosen paper, with four corner texts around it.
//
// Both write under a temporary name and rename into place; they write nothing when no
// source could be opened and say so. Sources that cannot be read are skipped and counted.
// Corner texts use an embedded font with a Unicode map, so every script is drawn and
// extracted. Main thread (the corner texts are drawn with Qt's painter).

#ifndef QUILLDESK_EXPORT_PDF_EXPORT_H_
#define QUILLDESK_EXPORT_PDF_EXPORT_H_

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace qd {

struct PdfExportResult {
  int pages = 0;
  QStringList skipped;           // "source: why" of each source that could not be opened
  std::optional<QString> error;  // nothing was written when set
};

// Appends the pages of every readable source in order; with duplex a source of an odd page
// count is followed by a blank page of its last page's size.
PdfExportResult writeJoinedPDF(const QString& target, const QStringList& sources, bool duplex);

// One document of a stamped PDF: its stored file (none: one blank page of the paper) and
// the rendered corner texts, top left, top right, bottom left, bottom right (empty: none).
struct StampSource {
  std::optional<QString> pdfPath;
  std::array<QString, 4> corners;
};

struct StampOptions {
  QSizeF paper;           // points
  bool duplex = false;    // a document of an odd page count gets an empty page after it
  bool stamping = true;   // frame and corner texts; without, the source fills the page
  QString title;          // document information
  QString creator;
};

PdfExportResult writeStampedPdf(const QString& target, const std::vector<StampSource>& sources,
                                const StampOptions& options);

// The frame the source page is fitted into: the page less 56.7 left, 28.35 right and
// 42.525 top and bottom, in PDF coordinates (origin lower left); the whole page without
// stamping.
QRectF stampContentFrame(const QSizeF& paper, bool stamping);

// The paper of a QPageSize name or key ("A4", "Letter", "Legal"), in exact points from its
// millimetre size (Qt's point sizes are whole numbers: A4 would be 595 × 842).
std::optional<QSizeF> paperSizeNamed(const QString& name);
QSizeF a4PaperSize();
QSizeF letterPaperSize();

// The font the corner texts are drawn in; "Helvetica" and "Helvetica Neue" are Liberation
// Sans, which has their metrics and is installed with the program.
QString pdfFontFamily(const QString& family);

}  // namespace qd

#endif  // QUILLDESK_EXPORT_PDF_EXPORT_H_
