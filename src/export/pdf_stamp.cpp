/*
 * Builds the stamped PDF in memory with qpdf: each source page becomes a form XObject drawn on a
 * new page of the chosen paper, with a second form for the frame and corner texts over it. The
 * overlay is drawn first, for the whole list of sources, and its pages are then matched to the
 * sources by index. The overlay and the opened sources have to stay alive until the writer has
 * run. Errors thrown by qpdf end up in the result, and the target is replaced in one step at the
 * end.
 */
#include "export/pdf_corner_overlay.h"
#include "export/pdf_export.h"

#include "foundation/logger.h"
#include "platform/kit/atomic_file.h"

#include <QFile>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <qpdf/QUtil.hh>

#include <memory>

namespace qd {

namespace {

QPDFObjectHandle::Rectangle rectangle(const QRectF& rect) {
  // QRectF's top is its smaller y, which in PDF coordinates is the lower edge, so it goes second,
  // as the lower left y.
  return QPDFObjectHandle::Rectangle(rect.left(), rect.top(), rect.right(), rect.bottom());
}

// A page of the paper showing the forms given as content text over resource names.
void addPage(QPDF& out, const QSizeF& paper, const std::vector<std::pair<std::string, QPDFObjectHandle>>& forms,
             const std::function<std::string(QPDFPageObjectHelper&)>& content) {
  QPDFObjectHandle page = out.makeIndirectObject(QPDFObjectHandle::newDictionary());
  page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
  page.replaceKey("/MediaBox", QPDFObjectHandle::newFromRectangle(rectangle(QRectF(QPointF(0, 0), paper))));
  QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
  // The names must be those the content stream draws with, here /Fx0 and /Fx1.
  for (const auto& [name, form] : forms) xobjects.replaceKey(name, form);
  QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
  resources.replaceKey("/XObject", xobjects);
  page.replaceKey("/Resources", resources);
  QPDFPageObjectHelper helper(page);
  // The content is made last, when the page already has its box and resources. An empty function
  // gives an empty stream and so a blank page.
  page.replaceKey("/Contents", QPDFObjectHandle::newStream(&out, content ? content(helper) : std::string()));
  QPDFPageDocumentHelper(out).addPage(helper, false);
}

// Null, with why, for a file that does not open as a PDF with pages.
std::unique_ptr<QPDF> openSource(const QString& path, QString* why) {
  auto pdf = std::make_unique<QPDF>();
  pdf->setSuppressWarnings(true);
  try {
    // qpdf reports a missing or damaged file by throwing, which the catch below turns into the
    // reason.
    pdf->processFile(QFile::encodeName(path).constData());
    if (!QPDFPageDocumentHelper(*pdf).getAllPages().empty()) return pdf;
    *why = QStringLiteral("it has no pages");
  } catch (const std::exception& e) {
    *why = QString::fromUtf8(e.what());
  }
  // The caller tells the skipped sources; the log keeps them.
  LumoLogger::log().info(QStringLiteral("Skipping %1 in the stamped PDF: %2").arg(path, *why));
  return nullptr;
}

// An empty page of the paper stands in for a document without stored file.
std::unique_ptr<QPDF> blankSource(const QSizeF& paper) {
  auto pdf = std::make_unique<QPDF>();
  pdf->emptyPDF();
  // The result is handled like any opened source, so with stamping the blank page also gets its
  // frame and corner texts.
  addPage(*pdf, paper, {}, {});
  return pdf;
}

}  // namespace

PdfExportResult writeStampedPdf(const QString& target, const std::vector<StampSource>& sources,
                                const StampOptions& options) {
  PdfExportResult result;
  // True as soon as width or height is zero or negative, which would leave nothing to scale into.
  if (options.paper.isEmpty()) {
    result.error = QStringLiteral("No paper size for the stamped PDF");
    return result;
  }
  std::vector<std::array<QString, 4>> corners;
  // Sources that later fail to open are included too, so that overlay page and source keep the
  // same index.
  for (const StampSource& source : sources) corners.push_back(source.corners);
  // qpdf reads a memory file where it lies, so the bytes live as long as the overlay.
  std::optional<QByteArray> overlayBytes;
  if (options.stamping && !sources.empty()) {
    overlayBytes = drawCornerOverlays(options.paper, corners);
    if (!overlayBytes) {
      result.error = QStringLiteral("The corner texts could not be drawn");
      return result;
    }
  }
  const QRectF frame = stampContentFrame(options.paper, options.stamping);
  try {
    std::unique_ptr<QPDF> overlay;
    if (overlayBytes) {
      overlay = std::make_unique<QPDF>();
      overlay->processMemoryFile("corners", overlayBytes->constData(), static_cast<size_t>(overlayBytes->size()));
    }
    QPDF out;
    out.emptyPDF();
    std::vector<std::unique_ptr<QPDF>> opened;  // foreign objects copy their streams at writing time
    std::vector<QPDFPageObjectHelper> overlayPages;
    if (overlay) overlayPages = QPDFPageDocumentHelper(*overlay).getAllPages();
    int readable = 0;
    for (size_t index = 0; index < sources.size(); ++index) {
      const StampSource& source = sources[index];
      QString why;
      std::unique_ptr<QPDF> pdf = source.pdfPath ? openSource(*source.pdfPath, &why) : blankSource(options.paper);
      // Only a source with a path can fail here, so the path may be dereferenced below.
      if (!pdf) {
        result.skipped << QStringLiteral("%1: %2").arg(*source.pdfPath, why);
        continue;
      }
      ++readable;
      QPDFObjectHandle corner;
      double overlayShift = 0;
      if (overlay) {
        QPDFPageObjectHelper& overlayPage = overlayPages.at(index);
        // Copied once per source; all pages of that source draw the same form.
        corner = out.copyForeignObject(overlayPage.getFormXObjectForPage());
        // Lines up the top edges. With a paper height of 841.89 and an overlay page of 842 the
        // shift is -0.11, which moves the overlay down.
        overlayShift = options.paper.height() - overlayPage.getMediaBox().getArrayAsRectangle().ury;
      }
      std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(*pdf).getAllPages();
      for (QPDFPageObjectHelper& page : pages) {
        QPDFObjectHandle form = out.copyForeignObject(page.getFormXObjectForPage());
        std::vector<std::pair<std::string, QPDFObjectHandle>> forms{{"/Fx0", form}};
        if (corner.isInitialized()) forms.emplace_back("/Fx1", corner);
        addPage(out, options.paper, forms, [&](QPDFPageObjectHelper& target) {
          // The last two flags let the page shrink and grow to fill the frame, keeping its
          // proportions. An A4 page on A4 is scaled by the smaller of 510.23 / 595.28 and 756.84 /
          // 841.89, about 0.857.
          std::string content = target.placeFormXObject(form, "/Fx0", rectangle(frame), true, true, true);
          if (corner.isInitialized())
            content += "q 1 0 0 1 0 " + QUtil::double_to_string(overlayShift, 4) + " cm /Fx1 Do Q\n";
          return content;
        });
      }
      // The added page has no forms, hence no corner texts: 3 pages become 4.
      if (options.duplex && pages.size() % 2 == 1) addPage(out, options.paper, {}, {});
      // Moving the pointer leaves the QPDF object where it is, so the copied forms can still fetch
      // their streams from it in write().
      opened.push_back(std::move(pdf));
    }
    if (readable == 0) {
      result.error = sources.empty() ? QStringLiteral("No document to put into the PDF")
                                     : QStringLiteral("None of the %1 documents could be opened").arg(sources.size());
      return result;
    }
    QPDFObjectHandle info = out.makeIndirectObject(QPDFObjectHandle::newDictionary());
    // qpdf expects UTF-8 here, which toStdString() delivers.
    info.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(options.title.toStdString()));
    info.replaceKey("/Creator", QPDFObjectHandle::newUnicodeString(options.creator.toStdString()));
    out.getTrailer().replaceKey("/Info", info);
    QPDFWriter writer(out);
    writer.setOutputMemory();
    writer.setObjectStreamMode(qpdf_o_generate);
    writer.write();
    std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
    const QByteArray bytes(reinterpret_cast<const char*>(buffer->getBuffer()), static_cast<qsizetype>(buffer->getSize()));
    QString failure;
    if (!writeFileAtomically(target, bytes, &failure)) {
      result.error = QStringLiteral("%1 could not be written: %2").arg(target, failure);
      return result;
    }
    // Counted in the output, so the blank duplex pages are included.
    result.pages = static_cast<int>(QPDFPageDocumentHelper(out).getAllPages().size());
  } catch (const std::exception& e) {
    result.error = QStringLiteral("The stamped PDF could not be made: %1").arg(QString::fromUtf8(e.what()));
  }
  return result;
}

}  // namespace qd
