/*
 * Builds a DATEV package: for each usable document a copy of its PDF and a ledger XML file under
 * one common id, then an index that names them, all packed into a flat archive. Documents lacking
 * the needed data are skipped and listed, while a failed copy or write ends the export with an
 * error. The check for usable documents comes first, because the XML writers read the date and
 * amount without testing them again. The index comes last, as it is made from the entries
 * collected on the way.
 */
#include "export/datev/datev_export.h"

#include "export/datev/datev_ledger.h"
#include "export/datev/xml_template.h"
#include "export/zip_archive.h"
#include "foundation/app_info.h"
#include "foundation/logger.h"
#include "foundation/uid.h"
#include "model/document_display_values.h"
#include "model/tax_details.h"
#include "platform/store/fetch_request.h"
#include "platform/store/object_context.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

namespace qd {

namespace {

using Documents = std::vector<std::shared_ptr<DocumentSchema>>;

// DATEV asks for a generating system and generator text of 1 to 40 characters.
QString generatingSystem() { return appName().isEmpty() ? QStringLiteral("Quilldesk") : appName().left(40); }

// With the name "Quilldesk" and version "1.2.0" this gives "Quilldesk 1.2.0 (1.2.0)". The cut
// comes after the parts are joined, so a long name costs the version its end, not the name.
QString generatorInfo() {
  const QString version = QCoreApplication::applicationVersion();
  return QStringLiteral("%1 %2 (%3)").arg(generatingSystem(), version, version).left(40);
}

// The day in local time, which can differ from the stored instant's UTC day: 23:30 UTC on 31
// January is 1 February in UTC+1. The month in the index is converted the same way, so both files
// agree.
QString day(const QDateTime& date) { return date.toLocalTime().toString(QStringLiteral("yyyy-MM-dd")); }

// The strings that change together with the side. type is used twice, as xsi:type in the index and
// as the element name in the ledger file, and the two have to match.
struct LedgerKind {
  QString type;
  QString bookingKind;
  QString nameElement;
};

LedgerKind ledgerKind(const LedgerSide& side) {
  if (side.receivable)
    return {QStringLiteral("accountsReceivableLedger"), QStringLiteral("Ausgangsrechnungen"), QStringLiteral("customerName")};
  return {QStringLiteral("accountsPayableLedger"), QStringLiteral("Eingangsrechnungen"), QStringLiteral("supplierName")};
}

// The side of each contact, by the direction most of its bookings in the library take: a
// contact the library mostly pays is a supplier, one that mostly pays the library a customer.
// Not known for a contact with as many of each, and for a document without contact.
class ContactSides {
 public:
  // Answers with three states: customer, supplier or unknown. Each contact is counted once per
  // export and the answer is kept, so later documents of that contact cost no query.
  std::optional<bool> isCustomer(const DocumentSchema& document) {
    const std::optional<QString> contact = document.text(QStringLiteral("contact"));
    if (!contact || contact->isEmpty() || !document.context()) return std::nullopt;
    // The stored value is itself optional, so the search asks whether the key is there. A contact
    // known to be undecided is thus found too and not counted again.
    if (const auto known = sides_.constFind(*contact); known != sides_.constEnd()) return *known;
    ObjectContext& moc = *document.context();
    FetchRequest bookings(DocumentSchema::kEntityName);
    bookings.predicate = Predicate::format(QStringLiteral("contact == %@ AND doctype == nil AND deleted_ <> TRUE"),
                                           {Value(*contact)});
    // The credits narrow the same base predicate, so they are a subset of the bookings and the two
    // counts can be compared.
    FetchRequest credits = bookings;
    credits.predicate = bookings.predicate->andWith(Predicate::format(QStringLiteral("credit == TRUE")));
    StoreError error;
    // A failed count is taken as 0; when both fail, the side stays unknown.
    const int64_t all = moc.count(bookings, &error).value_or(0);
    const int64_t credit = moc.count(credits, &error).value_or(0);
    std::optional<bool> side;
    // Doubling avoids a division. 3 credits of 5 give 6 > 5, a customer; 1 of 4 gives 2 < 4, a
    // supplier; 2 of 4 give 4 == 4 and leave the side unset, as do no bookings.
    if (2 * credit != all) side = 2 * credit > all;
    sides_.insert(*contact, side);
    return side;
  }

 private:
  QHash<QString, std::optional<bool>> sides_;
};

// The stored PDF of a document that can go into the package; nothing for one that cannot.
std::optional<QUrl> exportablePdf(const DocumentSchema& document) {
  // The ledger and index writers dereference the amount and the date without a check, so these
  // tests have to stay ahead of them. A zero or NaN amount is refused like a missing one.
  const std::optional<Decimal> gross = document.decimal(QStringLiteral("gross"));
  if (!gross || gross->isZero() || gross->isNaN()) return std::nullopt;
  if (!document.date(QStringLiteral("date"))) return std::nullopt;
  const std::optional<QUrl> pdf = pdfFileUrl(document);
  // The file is looked up on disk as well, since a document can still refer to a file that is
  // gone.
  if (!pdf || !pdf->isLocalFile() || !QFileInfo(pdf->toLocalFile()).isFile()) return std::nullopt;
  return pdf;
}

// What the index needs of a document already written. id is the common stem of its ".pdf" and
// ".xml" files.
struct Exported {
  std::shared_ptr<DocumentSchema> document;
  QString id;
  LedgerSide side;
};

// Writes two extension elements, the ledger file with its month and booking kind, then the PDF.
// Both file names are built from the id and have to equal those used when the files were made.
void writeDocumentElement(QXmlStreamWriter& xml, const Exported& item) {
  const LedgerKind kind = ledgerKind(item.side);
  xml.writeStartElement(QStringLiteral("document"));
  xml.writeStartElement(QStringLiteral("extension"));
  xml.writeAttribute(QStringLiteral("xsi:type"), kind.type);
  xml.writeAttribute(QStringLiteral("datafile"), item.id + QStringLiteral(".xml"));
  const QDateTime date = *item.document->date(QStringLiteral("date"));
  // Attributes written after writeEmptyElement() still go into that element until the next one
  // starts, so value and key have to follow directly.
  xml.writeEmptyElement(QStringLiteral("property"));
  xml.writeAttribute(QStringLiteral("value"), date.toLocalTime().toString(QStringLiteral("yyyy-MM")));
  xml.writeAttribute(QStringLiteral("key"), QStringLiteral("1"));
  xml.writeEmptyElement(QStringLiteral("property"));
  xml.writeAttribute(QStringLiteral("value"), kind.bookingKind);
  xml.writeAttribute(QStringLiteral("key"), QStringLiteral("3"));
  xml.writeEndElement();
  xml.writeEmptyElement(QStringLiteral("extension"));
  xml.writeAttribute(QStringLiteral("xsi:type"), QStringLiteral("File"));
  xml.writeAttribute(QStringLiteral("name"), item.id + QStringLiteral(".pdf"));
  xml.writeEndElement();
}

Decimal bookedAmount(const Decimal& amount, const LedgerSide& side) { return side.negated ? -amount : amount; }

// Writes one entry of the ledger. The tax rate, IBAN and name are left out when there is none,
// rather than written as empty elements.
void legderElementFromDoc(QXmlStreamWriter& xml, const DocumentSchema& document, const LedgerSide& side,
                          const LedgerEntry& entry, const QString& currency, const QString& invoiceId) {
  const LedgerKind kind = ledgerKind(side);
  xml.writeStartElement(kind.type);
  xml.writeTextElement(QStringLiteral("date"), day(*document.date(QStringLiteral("date"))));
  xml.writeTextElement(QStringLiteral("amount"), bookedAmount(entry.amount, side).toFixed(2));
  if (entry.rate) xml.writeTextElement(QStringLiteral("tax"), entry.rate->toFixed(2));
  xml.writeTextElement(QStringLiteral("currencyCode"), currency);
  xml.writeTextElement(QStringLiteral("invoiceId"), invoiceId);
  if (std::optional<QString> iban = datevIban(document.text(QStringLiteral("iban")).value_or(QString())))
    xml.writeTextElement(QStringLiteral("iban"), *iban);
  const QString contact = document.qyContactTitle().value_or(QString()).trimmed();
  if (!contact.isEmpty()) xml.writeTextElement(kind.nameElement, datevName(contact));
  xml.writeEndElement();
}

// The document's own currency wins; the library's is used when it is missing or empty. The caller
// must have checked the document with exportablePdf().
std::optional<QByteArray> ledgerXml(const QByteArray& ledgerTemplate, const DocumentSchema& document,
                                    const LedgerSide& side, const QString& libraryCurrency) {
  const QString currency = document.qyCurrencyCode().value_or(QString()).isEmpty()
                               ? libraryCurrency
                               : *document.qyCurrencyCode();
  const std::optional<QString> invoiceId =
      datevInvoiceId(document.text(QStringLiteral("name")).value_or(QString()),
                     document.text(QStringLiteral("title")).value_or(QString()), document.uid());
  const Decimal gross = *document.decimal(QStringLiteral("gross"));
  const XmlAttributes root{{QStringLiteral("generator_info"), generatorInfo()},
                           {QStringLiteral("generating_system"), generatingSystem()}};
  return writeFromXmlTemplate(ledgerTemplate, root, [&](QXmlStreamWriter& xml) {
    xml.writeStartElement(QStringLiteral("consolidate"));
    xml.writeAttribute(QStringLiteral("consolidatedAmount"), bookedAmount(gross, side).toFixed(2));
    xml.writeAttribute(QStringLiteral("consolidatedDate"), day(*document.date(QStringLiteral("date"))));
    xml.writeAttribute(QStringLiteral("consolidatedCurrencyCode"), currency);
    // Without an invoice id the total carries no such attribute, while the entries below get the
    // placeholder "Unbekannt".
    if (invoiceId) xml.writeAttribute(QStringLiteral("consolidatedInvoiceId"), *invoiceId);
    for (const LedgerEntry& entry : splitIntoLedgerEntries(gross, qyTaxDetailsList(document)))
      legderElementFromDoc(xml, document, side, entry, currency, invoiceId.value_or(QStringLiteral("Unbekannt")));
    xml.writeEndElement();
  });
}

// NewOnly makes opening fail if the file exists, so nothing is overwritten. The size test finds a
// short write, and flush() brings out an error of the buffered data that closing in the destructor
// would not report.
bool writeFile(const QString& path, const QByteArray& data) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::NewOnly) && file.write(data) == data.size() && file.flush();
}

}  // namespace

// The first error ends the export at once, before an archive is written. The uids skipped so far
// stay in the result even then.
DatevExportResult exportDATEVForPositions(const Documents& documents, const QString& archivePath, const QString& libraryCurrency) {
  DatevExportResult result;
  const std::optional<QByteArray> indexTemplate = loadXmlTemplate(QStringLiteral("DATEV-Docs-Template.xml"));
  const std::optional<QByteArray> ledgerTemplate = loadXmlTemplate(QStringLiteral("DATEV-Ledger-Template.xml"));
  if (!indexTemplate || !ledgerTemplate) {
    softAssertFailed("indexTemplate && ledgerTemplate", QString());
    result.error = QStringLiteral("The DATEV templates are missing from this installation");
    return result;
  }
  // Lives until the function returns, so each early return below removes the partly filled folder
  // as well.
  const QTemporaryDir work;
  if (!work.isValid()) {
    result.error = QStringLiteral("No working folder for the DATEV package: %1").arg(work.errorString());
    return result;
  }
  const QString currency = libraryCurrency.isEmpty() ? QStringLiteral("EUR") : libraryCurrency;
  std::vector<Exported> exported;
  QStringList files;
  ContactSides contacts;
  for (const auto& document : documents) {
    const std::optional<QUrl> pdf = exportablePdf(*document);
    if (!pdf) {
      LumoLogger::log().info(QStringLiteral("Skip export of %1").arg(document->uid()));
      result.skippedUids.append(document->uid());
      continue;
    }
    // Tested after the skip, so skipped documents do not use up the limit. Exactly
    // kDatevMaxDocuments usable ones pass; the next one ends the export instead of giving a
    // partial package.
    if (static_cast<int>(exported.size()) == kDatevMaxDocuments) {
      result.error = QStringLiteral("A DATEV package holds at most %1 documents; choose fewer").arg(kDatevMaxDocuments);
      return result;
    }
    // The 14 characters name both files. Should two ids ever be equal, nothing is overwritten:
    // QFile::copy() refuses an existing target and the export ends with an error.
    Exported item{document, qyUUID().left(14), ledgerSide(document->qyIsCredit(), contacts.isCustomer(*document))};
    const QString pdfPath = work.filePath(item.id + QStringLiteral(".pdf"));
    const QString ledgerPath = work.filePath(item.id + QStringLiteral(".xml"));
    if (!QFile::copy(pdf->toLocalFile(), pdfPath)) {
      result.error = QStringLiteral("The PDF of %1 could not be copied").arg(document->uid());
      return result;
    }
    const std::optional<QByteArray> ledger = ledgerXml(*ledgerTemplate, *document, item.side, currency);
    if (!ledger || !writeFile(ledgerPath, *ledger)) {
      result.error = QStringLiteral("The ledger file of %1 could not be written").arg(document->uid());
      return result;
    }
    files << pdfPath << ledgerPath;
    exported.push_back(std::move(item));
  }
  if (exported.empty()) {
    // An empty selection and one where no document qualifies are told apart, since only the second
    // is about missing data.
    result.error = documents.empty()
                       ? QStringLiteral("No documents to export to DATEV")
                       : QStringLiteral("None of the %1 documents can be exported to DATEV: each needs an amount other "
                                        "than zero, a date and its stored PDF")
                             .arg(documents.size());
    return result;
  }
  const XmlAttributes root{{QStringLiteral("generatingSystem"), generatingSystem()}};
  const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
  // Run only after the loop, so the index names just the documents whose two files were written.
  const std::optional<QByteArray> index = writeFromXmlTemplate(*indexTemplate, root, [&](QXmlStreamWriter& xml) {
    xml.writeStartElement(QStringLiteral("header"));
    xml.writeTextElement(QStringLiteral("date"), now);
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("content"));
    for (const Exported& item : exported) writeDocumentElement(xml, item);
    xml.writeEndElement();
  });
  const QString indexPath = work.filePath(QStringLiteral("document.xml"));
  if (!index || !writeFile(indexPath, *index)) {
    result.error = QStringLiteral("document.xml could not be written");
    return result;
  }
  // Puts the index ahead of the documents' files in the list handed to the archive writer.
  files.prepend(indexPath);
  if (std::optional<QString> failure = writeFlatZipArchive(files, archivePath)) {
    result.error = *failure;
    return result;
  }
  // Set only once the archive is written, so a count here means a finished package.
  result.exported = static_cast<int>(exported.size());
  return result;
}

}  // namespace qd
