// SmartPDFPageMeta: the edit state of one page of the page manager, a recipe rather than a
// page: where the page came from (a PDF page or an image), what text recognition found on
// it, how far the user turned it and how its image is compressed. The manager produces
// the page from it (makePage), always starting again from the original, so turns and
// found words never pile up.
//
// A value: copies share the page, image and squeeze mode they refer to. Those are shared
// objects, so two threads must not change them at once.

#ifndef QUILLDESK_PDF_SMART_PDF_PAGE_META_H_
#define QUILLDESK_PDF_SMART_PDF_PAGE_META_H_

#include <QString>
#include <memory>
#include <optional>

#include "pdf/found_content.h"
#include "pdf/smart_image.h"
#include "pdf/smart_pdf_page.h"
#include "pdf/smart_pdf_squeeze_mode.h"
#include "platform/kit/value.h"

namespace qd {

struct SmartPDFPageMeta {
  // A new id: an upper-case UUID of 36 characters.
  SmartPDFPageMeta();

  QString id;
  // The facts about the original page (text, rotation) are not taken yet.
  bool fresh = true;
  std::shared_ptr<SmartPDFPage> originalPage;
  bool originalPageHasText = false;
  int originalPageRotation = 0;
  // When present, pages are made from it, also when there is an original page.
  std::optional<SmartImage> originalImage;
  // The words the produced page draws as invisible text.
  std::optional<SmartFoundPage> foundPage;
  // None: the image is used unchanged, a PDF page is copied.
  std::shared_ptr<SmartPDFSqueezeMode> squeeze;
  // The user's turns, in quarter turns of 90 degrees, not reduced to 0...359.
  int rotation = 0;
  // The angle of the found words relative to the page they are drawn on.
  int textRotation = 0;

  // Takes the original page's facts once: whether it has text (anything but whitespace)
  // and its rotation. Afterwards never again; without an original page only clears fresh.
  void settle();

  // For diagnostics.
  ValueObject description() const;

  friend bool operator==(const SmartPDFPageMeta& a, const SmartPDFPageMeta& b);
};

// Whether the page's text layer holds anything but whitespace.
bool pageHasText(const PdfPage& page);

}  // namespace qd

#endif  // QUILLDESK_PDF_SMART_PDF_PAGE_META_H_
