/*
 * Turns e-invoices into PDFs and recognised values by calling asynchronous functions of one script
 * and waiting for the answer. Where the input is XML or a whole PDF, the time limit is first
 * raised by its size and put back on return. Each method gives none on failure, and
 * failureReason() then words the error that the last blocking call left behind. As those calls
 * refuse the main thread, the methods belong on another thread, the one that created the instance.
 */
#include "import/js/javascript_einvoice_api.h"

#include "foundation/logger.h"
#include "import/js/embedded_invoice.h"
#include "uikit/localize.h"

#include <algorithm>
#include <climits>

namespace qd {
namespace {

// The answer's "pdfData" decoded; none when it is no text or no strict base64.
std::optional<QByteArray> pdfDataOf(const Value& answer) {
  const Value& pdfData = answer["pdfData"];
  if (!pdfData.isString()) return std::nullopt;
  // Without the abort option Qt skips invalid characters and would hand on damaged PDF bytes.
  QByteArray::FromBase64Result decoded =
      QByteArray::fromBase64Encoding(pdfData.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) {
    LumoLogger::log().warn(QStringLiteral("#js pdfData of the e-invoice script is no base64"));
    return std::nullopt;
  }
  return std::move(*decoded);
}

// The script reads and renders an invoice in time that grows with it, about a second for
// every thousand line items here. A large invoice gets a second more for every 100 000
// characters; a script that runs away is still stopped.
constexpr qsizetype kCharactersPerExtraSecond = 100'000;

// Raises the call's time limit by the size of its input, for the one call.
class SizedTimeLimit {
 public:
  SizedTimeLimit(JavascriptApi& api, qsizetype characters)
      : api_(api), base_(api.blockingTimeoutMilliseconds()) {
    // Whole steps only: 250,000 characters give 2 * 1000 ms, so a base of 10 s becomes 12 s; below
    // 100,000 nothing is added.
    const qsizetype extra = characters / kCharactersPerExtraSecond * 1000;
    // The sum is formed and capped as qsizetype, since narrowing it to int first could overflow.
    api_.setBlockingTimeoutMilliseconds(static_cast<int>(std::min<qsizetype>(base_ + extra, INT_MAX)));
  }
  // Runs on early returns too, so one large invoice does not lengthen the limit of later calls.
  ~SizedTimeLimit() { api_.setBlockingTimeoutMilliseconds(base_); }
  SizedTimeLimit(const SizedTimeLimit&) = delete;
  SizedTimeLimit& operator=(const SizedTimeLimit&) = delete;

 private:
  JavascriptApi& api_;
  const int base_;
};

}  // namespace

JavascriptEInvoiceAPI::JavascriptEInvoiceAPI(const QString& scriptFolder)
    : JavascriptApi(QStringLiteral("dump01"), QStringLiteral("js-einvoice"), scriptFolder) {}

// Only a rejection's text is shown, used as the key for localize(); an engine exception gets the
// general sentence. Ask right after the failed call, as the next blocking call overwrites the
// failure.
QString JavascriptEInvoiceAPI::failureReason() const {
  const std::optional<JavascriptError>& failure = lastFailure();
  if (failure && failure->kind == JavascriptError::Kind::Reject && !failure->text.isEmpty())
    return localize(failure->text);
  // Must stay the same text that callBlockingReturningObject sets when time runs out.
  if (failure && failure->text == QLatin1String("time limit"))
    return localize(QStringLiteral("The e-invoice took too long to read."));
  return localize(QStringLiteral("The e-invoice could not be read."));
}

QString JavascriptEInvoiceAPI::languageCode(const QLocale& locale) {
  if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage)
    return QStringLiteral("en");
  const QString code = QLocale::languageToCode(locale.language(), QLocale::ISO639Part1);
  // Only two-letter codes pass: Austrian German gives "de", while a language that has just a
  // three-letter code gives an empty string and falls back to "en".
  return code.isEmpty() ? QStringLiteral("en") : code;
}

std::optional<EInvoiceRendering> JavascriptEInvoiceAPI::pdfFromXml(const QString& xml) {
  // Named, so that it lives until the function returns; an unnamed temporary would restore the
  // limit before the script is called.
  const SizedTimeLimit limit(*this, xml.size());
  const std::optional<Value> answer =
      callBlockingReturningObject(QStringLiteral("swiftAsyncPdfFromXml"), {xml, languageCode(locale_)});
  if (!answer) return std::nullopt;
  std::optional<QByteArray> pdf = pdfDataOf(*answer);
  if (!pdf) return std::nullopt;
  return EInvoiceRendering{std::move(*pdf), recognisedValuesFromAnswer(answer, ZeroTax::stated)};
}

std::optional<QByteArray> JavascriptEInvoiceAPI::pdfFromJson(const Value& invoice) {
  const std::optional<Value> answer =
      callBlockingReturningObject(QStringLiteral("swiftAsyncPdfFromJson"), {invoice, languageCode(locale_)});
  if (!answer) return std::nullopt;
  return pdfDataOf(*answer);
}

std::optional<EInvoiceReading> JavascriptEInvoiceAPI::parseEInvoice(const QByteArray& pdfData) {
  // Checked by name first, so a PDF without an invoice is neither encoded nor passed to the
  // script, and lastFailure() stays as it was.
  const std::optional<QString> fileName = embeddedInvoiceFileName(pdfData);
  if (!fileName) return std::nullopt;
  const QString base64 = QString::fromLatin1(pdfData.toBase64());
  // Measured on the base64 text, a third longer than the PDF: 300,000 bytes become 400,000
  // characters and add 4 s.
  const SizedTimeLimit limit(*this, base64.size());
  const std::optional<Value> answer =
      callBlockingReturningObject(QStringLiteral("swiftAsyncParseZugferdPdf"), {base64});
  if (!answer) return std::nullopt;
  return EInvoiceReading{*fileName, recognisedValuesFromAnswer(answer, ZeroTax::stated)};
}

}  // namespace qd
