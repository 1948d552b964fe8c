// JavascriptEInvoiceAPI: the native side of the e-invoice script, which renders e-invoice
// XML (CII, UBL, ZUGFeRD 1.0) or invoice data as a readable PDF and reads the invoice that
// a hybrid PDF carries as an embedded file.
//
// The import calls it for XML files and for PDFs; the sample library renders its sample
// invoices with pdfFromJson. The values an answer carries come back as RecognisedValues;
// writing them into the document record is the import's part (recognised_values.h).
//
// All three calls are blocking script calls (at most 10 seconds, and a second more for
// every 100 000 characters of XML or PDF): they refuse the main thread and answer nothing
// there at once.
//
// Threads: as JavascriptApi; one caller per instance, on a background thread.

#ifndef QUILLDESK_IMPORT_JS_JAVASCRIPT_EINVOICE_API_H_
#define QUILLDESK_IMPORT_JS_JAVASCRIPT_EINVOICE_API_H_

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <optional>

#include "import/js/javascript_api.h"
#include "import/js/recognised_values.h"
#include "platform/kit/value.h"

namespace qd {

// A rendered e-invoice.
struct EInvoiceRendering {
  QByteArray pdf;
  // Of the answer's "info"; none when it had none that is an object.
  std::optional<RecognisedValues> values;
};

// The values of the invoice a PDF carries.
struct EInvoiceReading {
  QString fileName;  // the embedded file the invoice came from
  // Of the answer's "info"; none when it had none that is an object.
  std::optional<RecognisedValues> values;
};

class JavascriptEInvoiceAPI : public JavascriptApi {
 public:
  // The shipped e-invoice script; tests name another folder.
  explicit JavascriptEInvoiceAPI(const QString& scriptFolder = defaultScriptFolder());

  // "swiftAsyncPdfFromXml" (pdfFromXml:doc:) of the XML text in the user's language. None
  // when the script fails or rejects the XML, or gives no "pdfData" text that is valid
  // base64; then nothing is to be written into the record either.
  virtual std::optional<EInvoiceRendering> pdfFromXml(const QString& xml);
  // "swiftAsyncPdfFromJson" (pdfFromJson:) of invoice data in the script's invoice model.
  virtual std::optional<QByteArray> pdfFromJson(const Value& invoice);
  // "swiftAsyncParseZugferdPdf" (parseEInvoice:doc:) of the PDF bytes. None, without asking
  // the script, for a PDF that has no embedded file named as an invoice (embedded_invoice.h);
  // none when the script finds no invoice in it. Any object the script answers with counts,
  // whatever its "success" says.
  virtual std::optional<EInvoiceReading> parseEInvoice(const QByteArray& pdfData);

  // Why the last call gave nothing, as the user reads it: the script's own reason ("The XML
  // ends inside a tag."), or that the reading took too long or failed.
  QString failureReason() const;

  // The ISO 639 code of the locale's language ("de"); "en" when it has none.
  static QString languageCode(const QLocale& locale = QLocale());

  // The locale whose language the rendering uses; the user's by default.
  void setLocale(const QLocale& locale) { locale_ = locale; }

 private:
  QLocale locale_;
};

}  // namespace qd

#endif  // QUILLDESK_IMPORT_JS_JAVASCRIPT_EINVOICE_API_H_
