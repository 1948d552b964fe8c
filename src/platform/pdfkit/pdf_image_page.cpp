/*
 * Builds a page around one already encoded image, straight from qpdf objects. The helpers turn the
 * image's fields into the stream dictionary, filter and decode parameters. insertImagePage
 * attaches these to a stream, names it in the page's resources, draws it from a one-line content
 * stream and hands the finished page to insertObject.
 */
#include <cmath>

#include "platform/pdfkit/pdf_canvas.h"
#include "platform/pdfkit/pdf_document.h"
#include "platform/pdfkit/pdf_document_p.h"
#include "platform/pdfkit/pdf_page.h"

namespace qd {

namespace {

QPDFObjectHandle imageDictionary(const PdfImageData& image) {
  QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
  dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
  dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
  dict.replaceKey("/Width", QPDFObjectHandle::newInteger(image.width));
  dict.replaceKey("/Height", QPDFObjectHandle::newInteger(image.height));
  dict.replaceKey("/ColorSpace", QPDFObjectHandle::newName(image.colorSpace == PdfImageData::ColorSpace::Gray
                                                               ? "/DeviceGray"
                                                               : "/DeviceRGB"));
  dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
  return dict;
}

QPDFObjectHandle imageFilter(const PdfImageData& image) {
  return QPDFObjectHandle::newName(image.filter == PdfImageData::Filter::DCT ? "/DCTDecode" : "/FlateDecode");
}

// Null means no parameters, which suits JPEG data and plain zlib rows. For PNG rows, colours, bits
// and columns together give the row length: an RGB image 100 pixels wide has 1 + 100 * 3 = 301
// bytes per row, filter byte included.
QPDFObjectHandle imageDecodeParms(const PdfImageData& image) {
  if (image.filter != PdfImageData::Filter::FlatePNGRows) return QPDFObjectHandle::newNull();
  // Predictor 15: every row starts with its own PNG filter byte, exactly as in a PNG.
  QPDFObjectHandle parms = QPDFObjectHandle::newDictionary();
  parms.replaceKey("/Predictor", QPDFObjectHandle::newInteger(15));
  parms.replaceKey("/Colors", QPDFObjectHandle::newInteger(image.components()));
  parms.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
  parms.replaceKey("/Columns", QPDFObjectHandle::newInteger(image.width));
  return parms;
}

}  // namespace

PdfPage PdfDocument::insertImagePage(const PdfImageData& image, double width, double height, int index) {
  // The negated comparison also refuses NaN, which `width <= 0` would let through; infinity passes
  // it and needs isfinite.
  if (image.width <= 0 || image.height <= 0 || image.data.isEmpty() || !(width > 0 && height > 0) ||
      !std::isfinite(width) || !std::isfinite(height)) {
    return {};
  }
  std::lock_guard lock(m_->mutex);
  QPDF& qpdf = *m_->qpdf;
  QPDFObjectHandle xobject = qpdf.newStream();
  // The dictionary has to come first: replaceStreamData adds the filter, parameters and length to
  // it, and a later replaceDict would drop them.
  xobject.replaceDict(imageDictionary(image));
  // Already encoded: qpdf writes the bytes as they are and never decodes them again.
  xobject.replaceStreamData(image.data.toStdString(), imageFilter(image), imageDecodeParms(image));

  // The key must match the name the content stream draws, /Im0.
  QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
  xobjects.replaceKey("/Im0", xobject);
  QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
  resources.replaceKey("/XObject", xobjects);

  // The image space is the unit square: scaled to the media box it fills the page.
  QByteArray content = "q " + pdfNumber(width) + " 0 0 " + pdfNumber(height) + " 0 0 cm /Im0 Do Q\n";
  QPDFObjectHandle page = QPDFObjectHandle::newDictionary();
  page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
  // The box starts at 0,0, so the content matrix needs no offset. Image proportions are not kept:
  // a square image on a 595 by 842 page is stretched to 595 by 842.
  page.replaceKey("/MediaBox", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(0, 0, width, height)));
  page.replaceKey("/Resources", resources);
  page.replaceKey("/Contents", qpdf.newStream(content.toStdString()));
  // A PdfPage finds its page by object id and generation, which only an indirect object has.
  page = qpdf.makeIndirectObject(page);
  return insertObject(page, index);
}

}  // namespace qd
