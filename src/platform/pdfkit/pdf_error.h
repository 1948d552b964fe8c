// Why a PDF could not be opened or written: a kind for the code, a text for the log.

#ifndef QUILLDESK_PLATFORM_PDFKIT_PDF_ERROR_H_
#define QUILLDESK_PLATFORM_PDFKIT_PDF_ERROR_H_

#include <QString>

namespace qd {

struct PdfError {
  enum class Kind {
    NotPdf,            // the bytes are no PDF at all, or so damaged that nothing can be read
    PasswordRequired,  // encrypted with a user password
    TooManyPages,      // more pages than a document of this system may hold
    Unreadable,        // the file itself could not be read
    WriteFailed,       // the structure could not be written back to bytes
  };
  Kind kind = Kind::NotPdf;
  QString message;
};

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_PDFKIT_PDF_ERROR_H_
