/*
 * Reads the shared e-invoice fixtures, takes expected values out of their XML, and makes, reads
 * and checks PDFs for the tests. XML is first flattened into a list of element paths and texts;
 * lookups by path ending then find the facts, with one set of paths for CII and one for UBL. PDFs
 * are rendered by the JavaScript API on a worker thread, given attachments in memory with the qpdf
 * library, and read or checked by running pdftotext and qpdf. The log capture at the end shares
 * its list with the handler it registers and removes that handler when destroyed.
 */
#include "einvoice_test_support.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <map>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFEFStreamObjectHelper.hh>
#include <qpdf/QPDFEmbeddedFileDocumentHelper.hh>
#include <qpdf/QPDFFileSpecObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "import/js/javascript_einvoice_api.h"
#include "platform/kit/log.h"

namespace qd::test {
namespace {

// Element texts by their path of local names from the root, in document order.
struct XmlElementText {
  // Names without prefix, joined by slashes and with none in front, such as
  // `Invoice/TaxTotal/TaxAmount`.
  QString path;
  QString currency;
  QString text;
};

// The three stacks grow at a start tag and shrink at an end tag, so their last entries belong to
// the innermost open element. Malformed XML ends the loop early, and the elements closed until
// then are returned.
std::vector<XmlElementText> elementTexts(const QString& xml) {
  std::vector<XmlElementText> elements;
  QXmlStreamReader reader(xml);
  QStringList path;
  std::vector<QString> currencies, texts;
  while (!reader.atEnd()) {
    reader.readNext();
    if (reader.isStartElement()) {
      path.append(reader.name().toString());
      currencies.push_back(reader.attributes().value(QStringLiteral("currencyID")).toString());
      texts.emplace_back();
    } else if (reader.isCharacters() && !texts.empty()) {
      // The reader may deliver one text in several pieces, so they are joined.
      texts.back() += reader.text();
    } else if (reader.isEndElement()) {
      // An element is added at its end tag, when its text is complete. Children therefore stand
      // before their parent and the root comes last, which invoiceFactsOfXml relies on.
      elements.push_back({path.join(QLatin1Char('/')), currencies.back(), texts.back().trimmed()});
      path.removeLast();
      currencies.pop_back();
      texts.pop_back();
    }
  }
  return elements;
}

// The text of the first element whose path ends with the suffix (and, when given, whose
// currencyID is the currency).
QString textAt(const std::vector<XmlElementText>& elements, const QString& suffix,
               const QString& currency = {}) {
  // The suffix is compared as plain text, so a leading slash is what makes it start at a whole
  // name: `/ID` does not match a path ending in `/UUID`. An empty result can mean a missing
  // element or one without text.
  for (const XmlElementText& element : elements) {
    if (element.path.endsWith(suffix) && (currency.isEmpty() || element.currency == currency))
      return element.text;
  }
  return {};
}

std::optional<Decimal> decimalAt(const std::vector<XmlElementText>& elements, const QString& suffix,
                                 const QString& currency = {}) {
  const QString text = textAt(elements, suffix, currency);
  // A missing amount stays without a value and does not become zero.
  return text.isEmpty() ? std::nullopt : Decimal::fromString(text);
}

QByteArray runTool(const QString& program, const QStringList& arguments, const QByteArray& input,
                   int* exitCode) {
  QProcess process;
  process.start(program, arguments);
  process.write(input);
  // Ends the input, without which a tool reading it to the end would keep waiting.
  process.closeWriteChannel();
  process.waitForFinished(60000);
  *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  return process.readAllStandardOutput();
}

}  // namespace

QString einvoiceFixturesFolder() { return QStringLiteral(QUILLDESK_SHARED_FIXTURES "/einvoice"); }

bool haveEInvoiceFixtures() { return QDir(einvoiceFixturesFolder()).exists(); }

QString einvoiceFixture(const QString& fileName) {
  QFile file(einvoiceFixturesFolder() + QLatin1Char('/') + fileName);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

QString ublInvoiceWithLines(int count) {
  QString xml = einvoiceFixture(QStringLiteral("01.01a-INVOICE_ubl.xml"));
  const QString endTag = QStringLiteral("</cac:InvoiceLine>");
  const qsizetype start = xml.indexOf(QStringLiteral("<cac:InvoiceLine>"));
  // Points just behind the first closing tag, so the range covers one whole line element.
  const qsizetype end = xml.indexOf(endTag, start) + endTag.size();
  // An unreadable fixture gives an empty text, finds no start tag and ends here.
  if (start < 0 || end < start) return {};
  // The copies are identical, line id included, and the totals are not recalculated. A count of 3
  // puts three copies where the first line was.
  return xml.replace(start, end - start, xml.mid(start, end - start).repeated(count));
}

QByteArray germanRenderedPdf(const QString& xml) {
  // The API object is created, used and destroyed within the worker's call. The German locale
  // decides the wording of the PDF, which tests search for words such as "Gutschrift". Without a
  // result from the worker the PDF is empty.
  return onWorkerThread([&] {
           JavascriptEInvoiceAPI api;
           api.setLocale(QLocale(QLocale::German));
           return api.pdfFromXml(xml);
         })
      .value_or(EInvoiceRendering{})
      .pdf;
}

InvoiceFacts invoiceFactsOfXml(const QString& xml) {
  const std::vector<XmlElementText> elements = elementTexts(xml);
  InvoiceFacts facts;
  // The root is the last element in the list. Anything else, empty XML included, is read with the
  // UBL paths.
  const bool cii = !elements.empty() && elements.back().path == QStringLiteral("CrossIndustryInvoice");
  if (cii) {
    facts.number = textAt(elements, QStringLiteral("/ExchangedDocument/ID"));
    facts.sellerName = textAt(elements, QStringLiteral("/SellerTradeParty/Name"));
    facts.currency = textAt(elements, QStringLiteral("/InvoiceCurrencyCode"));
    facts.day = textAt(elements, QStringLiteral("/ExchangedDocument/IssueDateTime/DateTimeString")).toInt();
    facts.gross = decimalAt(elements, QStringLiteral("MonetarySummation/GrandTotalAmount"));
    facts.tax = decimalAt(elements, QStringLiteral("MonetarySummation/TaxTotalAmount"), facts.currency);
  } else {
    // No slash in front, because the root begins the path. A root named CreditNote does not match,
    // so number, day and tax stay empty for a UBL credit note.
    facts.number = textAt(elements, QStringLiteral("Invoice/ID"));
    facts.sellerName =
        textAt(elements, QStringLiteral("AccountingSupplierParty/Party/PartyLegalEntity/RegistrationName"));
    facts.currency = textAt(elements, QStringLiteral("/DocumentCurrencyCode"));
    // Without the hyphens the date becomes a number of year, month and day digits, the same form
    // as in CII.
    facts.day = textAt(elements, QStringLiteral("Invoice/IssueDate")).remove(QLatin1Char('-')).toInt();
    facts.gross = decimalAt(elements, QStringLiteral("/LegalMonetaryTotal/TaxInclusiveAmount"));
    // Starting at `Invoice/` leaves out tax totals inside an `InvoiceLine`. The currency, read
    // above, picks the right total where tax is also given in a second currency.
    facts.tax = decimalAt(elements, QStringLiteral("Invoice/TaxTotal/TaxAmount"), facts.currency);
  }
  return facts;
}

// The two dashes make pdftotext read from standard input and write to standard output, so no
// temporary file is needed.
QString pdfToText(const QByteArray& pdf) {
  int exitCode = 0;
  const QByteArray text =
      runTool(QStringLiteral("pdftotext"), {QStringLiteral("-"), QStringLiteral("-")}, pdf, &exitCode);
  return exitCode == 0 ? QString::fromUtf8(text) : QString();
}

bool qpdfChecks(const QByteArray& pdf) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("checked.pdf"));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size()) return false;
  // Closing writes out buffered data, so the tool started next sees the whole file.
  file.close();
  int exitCode = 0;
  runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), path}, {}, &exitCode);
  // qpdf ends with another code for warnings too, so a PDF that merely causes warnings does not
  // pass.
  return exitCode == 0;
}

QByteArray pdfWithEmbeddedFiles(const QByteArray& pdf, const std::vector<EmbeddedFile>& files,
                                bool objectStreams) {
  QPDF document;
  // qpdf reads from this memory without copying it, so `pdf` has to outlive `document`.
  document.processMemoryFile("base", pdf.constData(), static_cast<size_t>(pdf.size()));
  QPDFEmbeddedFileDocumentHelper embedded(document);
  QPDFObjectHandle associated = QPDFObjectHandle::newArray();
  for (const EmbeddedFile& file : files) {
    const std::string name = file.name.toStdString();
    QPDFEFStreamObjectHelper stream =
        QPDFEFStreamObjectHelper::createEFStream(document, file.data.toStdString()).setSubtype("text/xml");
    QPDFFileSpecObjectHelper fileSpec = QPDFFileSpecObjectHelper::createFileSpec(document, name, stream);
    fileSpec.getObjectHandle().replaceKey("/AFRelationship", QPDFObjectHandle::newName("/Alternative"));
    // The name is the key here: of two files with the same name the later one replaces the
    // earlier, while the array below lists both.
    embedded.replaceEmbeddedFile(name, fileSpec);
    associated.appendItem(fileSpec.getObjectHandle());
  }
  document.getRoot().replaceKey("/AF", associated);
  QPDFWriter writer(document);
  writer.setOutputMemory();
  writer.setCompressStreams(true);
  // With object streams many objects end up inside compressed streams; without them each is
  // written on its own.
  writer.setObjectStreamMode(objectStreams ? qpdf_o_generate : qpdf_o_disable);
  writer.write();
  std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
  return QByteArray(reinterpret_cast<const char*>(buffer->getBuffer()),
                    static_cast<qsizetype>(buffer->getSize()));
}

LogCapture::LogCapture() {
  // The handler holds its own share of the mutex and list, so they stay alive for a call still
  // running on another thread while the capture is destroyed.
  handler_ = LumoLog::shared().addHandler([shared = shared_](const LogLine& line) {
    std::lock_guard lock(shared->mutex);
    shared->messages.append(line.message);
  });
}

LogCapture::~LogCapture() { LumoLog::shared().removeHandler(handler_); }

QStringList LogCapture::messages() const {
  // The list is copied under the lock, so a caller can go through it while new lines arrive.
  std::lock_guard lock(shared_->mutex);
  return shared_->messages;
}

bool LogCapture::contains(const QString& part) const {
  // Searches a copy, so the lock is not held during the comparison and logging can go on.
  for (const QString& message : messages()) {
    if (message.contains(part)) return true;
  }
  return false;
}

}  // namespace qd::test
