/*
 * Checks the DATEV export from its pure rules up to the finished zip package. The first tests
 * cover the ledger functions alone: splitting a gross amount by tax rate, cleaning ids, IBANs and
 * names, and choosing the ledger and sign. The fixture tests then add documents to a library,
 * export them, open the archive with libzip and flatten its XML into text lines that can be
 * searched. In the package, document.xml is the index: its datafile attributes give the name that
 * a document's ledger XML and PDF share, so the tests read the index first and follow it to the
 * other entries.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <zip.h>

#include <map>

#include "export/datev/datev_export.h"
#include "export/datev/datev_ledger.h"
#include "export_test_support.h"

namespace qd::testing {
namespace {

QString entriesText(const std::vector<LedgerEntry>& entries) {
  QStringList parts;
  for (const LedgerEntry& entry : entries)
    parts << (entry.rate ? QStringLiteral("%1@%2").arg(entry.amount.toFixed(2), entry.rate->toFixed(2))
                         : entry.amount.toFixed(2));
  return parts.join(QStringLiteral(" + "));
}

// A tax line's gross share follows from its tax as tax * (100 + rate) / rate, and what the lines
// don't explain is left as an entry without a rate.
TEST(DatevLedgerSplit, GrossIsSplitPerRateInExactDecimals) {
  struct Case {
    const char* name;
    const char* gross;
    std::vector<std::pair<double, const char*>> lines;
    const char* expected;
  };
  // For 226.00, tax of 7.00 at 7% explains 107.00 and 19.00 at 19% explains the other 119.00. With
  // 119.03 the remaining 0.03 is added to the 19% entry. With 6.31, tax of 1.00 at 19% explains
  // 6.26, and the 0.05 left is just large enough to stand alone. With 100.00 the line would
  // explain 119.00, so it is cut to the gross.
  const Case cases[] = {
      {"one rate", "119.00", {{19, "19.00"}}, "119.00@19.00"},
      {"two rates", "226.00", {{7, "7.00"}, {19, "19.00"}}, "107.00@7.00 + 119.00@19.00"},
      {"untaxed", "50.00", {}, "50.00"},
      {"a rest under 0.05 joins the entry", "119.03", {{19, "19.00"}}, "119.03@19.00"},
      {"more than the rest is cut to it", "100.00", {{19, "19.00"}}, "100.00@19.00"},
      {"exactly 0.05 left stays a rest", "6.31", {{19, "1.00"}}, "6.26@19.00 + 0.05"},
      {"zero lines are skipped", "50.00", {{19, "0.00"}, {0, "3.00"}}, "50.00"},
      {"a second line finding nothing left makes no entry", "119.00", {{19, "19.00"}, {7, "1.00"}}, "119.00@19.00"},
      {"reduced rate", "105.50", {{5.5, "5.50"}}, "105.50@5.50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<TaxDetail> lines;
    // Amounts are parsed from text and not written as doubles, so the expected cents are exact.
    for (const auto& [rate, amount] : c.lines) lines.emplace_back(rate, Decimal::parse(QString::fromLatin1(amount)));
    EXPECT_EQ(entriesText(splitIntoLedgerEntries(Decimal::parse(QString::fromLatin1(c.gross)), lines)), c.expected);
  }
}

TEST(DatevLedgerValues, InvoiceIdsIbansAndNames) {
  struct IdCase {
    const char* reference;
    const char* title;
    const char* uid;
    std::optional<QString> expected;
  };
  // The id comes from the first non-empty text among reference, title and uid, cut at the first
  // character an id can't hold: "AB 123" ends at the blank and "RE-2024/0042+X" at the plus. A uid
  // is shortened to 12 characters. The last case shows that a reference with no usable start gives
  // no id at all and doesn't fall back to the uid.
  const IdCase ids[] = {
      {"AB 123", "Title", "uid", "AB"},
      {"RE-2024/0042+X", "", "", "RE-2024/0042"},
      {"", "Invoice 7", "uid", "Invoice"},
      {"", "", "k3x9q0m2v8a1c5d7e4f6g2h8j0", "k3x9q0m2v8a1"},
      {"äöü", "", "uid", std::nullopt},
  };
  for (const IdCase& c : ids)
    EXPECT_EQ(datevInvoiceId(c.reference, c.title, c.uid), c.expected) << c.reference << "|" << c.title;
  // Blanks are dropped and letters raised to upper case before the check. The rejected inputs are
  // one that is too short, one without leading country letters and an empty one.
  EXPECT_EQ(datevIban("de89 3704 0044 0532 0130 00"), "DE89370400440532013000");
  EXPECT_FALSE(datevIban("DE89 3704"));
  EXPECT_FALSE(datevIban("1234567890123456"));
  EXPECT_FALSE(datevIban(""));
  EXPECT_EQ(datevName(QString(60, QChar(0x00e9))), QString(50, QChar(0x00e9)));
  // This character takes two UTF-16 units in a QString, so the limit of 50 must count code points.
  // Counting units would keep 25 of them, and an odd limit could cut a pair in half.
  const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
  EXPECT_EQ(datevName(emoji.repeated(51)), emoji.repeated(50));
}

TEST(DatevLedgerSide, ContactsSideChoosesTheLedgerAndTheOtherDirectionIsNegated) {
  struct Case {
    const char* name;
    bool credit;
    std::optional<bool> contactIsCustomer;
    LedgerSide expected;
  };
  // The first expected flag picks the receivable ledger, the second negates the amounts. A known
  // contact side decides the ledger, and the amount is negated when the document's direction
  // differs from that side. With an unknown side the direction itself picks the ledger, so nothing
  // is negated.
  const Case cases[] = {
      {"supplier's invoice", false, false, {false, false}},
      {"supplier's credit note", true, false, {false, true}},
      {"customer's invoice", true, true, {true, false}},
      {"credit note to a customer", false, true, {true, true}},
      {"debit of an unknown side", false, std::nullopt, {false, false}},
      {"credit of an unknown side", true, std::nullopt, {true, false}},
  };
  for (const Case& c : cases) EXPECT_EQ(ledgerSide(c.credit, c.contactIsCustomer), c.expected) << c.name;
}

// The archive's entries by name.
std::map<QString, QByteArray> readArchive(const QString& path) {
  std::map<QString, QByteArray> entries;
  int error = 0;
  zip_t* archive = zip_open(path.toUtf8().constData(), ZIP_RDONLY, &error);
  // An archive that can't be opened yields an empty map, so a caller that checks the number of
  // entries fails there with a clear message.
  if (!archive) return entries;
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
    zip_stat_t stat;
    zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat);
    zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
    // The buffer has the entry's uncompressed size, so a single read can take in the whole
    // content.
    QByteArray data(static_cast<qsizetype>(stat.size), '\0');
    zip_fread(file, data.data(), stat.size);
    zip_fclose(file);
    entries[QString::fromUtf8(stat.name)] = data;
  }
  zip_close(archive);
  return entries;
}

// Elements as "path@attr=value" lines and "path=text" lines, for structure checks.
QStringList xmlOutline(const QByteArray& xml) {
  QStringList lines;
  // Holds the names of the open elements from the root down. It grows at a start tag and shrinks
  // at the matching end tag, so joining it gives the current element's path at any point.
  QStringList path;
  QXmlStreamReader reader(xml);
  while (!reader.atEnd()) {
    reader.readNext();
    // The name is pushed before the lines are written, so the element's own line and its
    // attributes carry the full path. Element names lose their namespace prefix here, but
    // attributes keep theirs, which is why the tests search for "@xsi:type".
    if (reader.isStartElement()) {
      path << reader.name().toString();
      lines << path.join('/');
      for (const QXmlStreamAttribute& attribute : reader.attributes())
        lines << path.join('/') + "@" + attribute.qualifiedName().toString() + "=" + attribute.value().toString();
    } else if (reader.isEndElement()) {
      path.removeLast();
    } else if (reader.isCharacters() && !reader.isWhitespace()) {
      // Whitespace between elements is skipped, so indentation in the XML adds no lines.
      lines << path.join('/') + "=" + reader.text().toString();
    }
  }
  // Malformed XML also ends the loop, so without this check a truncated document would pass as a
  // short outline.
  EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
  return lines;
}

class DatevExport : public ExportLibraryTest {};

TEST_F(DatevExport, PackageHoldsTheIndexAndALedgerAndPdfPerExportedDocument) {
  const QByteArray pdf = makePdf({"invoice"});
  // The first and last documents can be exported. The three between them each miss one
  // requirement: an amount other than zero, a date, or a file. The last one has no reference,
  // title, contact or currency, which exercises the fallbacks.
  std::vector<std::shared_ptr<DocumentSchema>> documents{
      addDocument({.title = "Office chair", .reference = "AB 123", .date = "2024-03-15", .gross = "226.00",
                   .taxLines = {{7, "7.00"}, {19, "19.00"}}, .contact = QString(60, QLatin1Char('c')),
                   .iban = "de89 3704 0044 0532 0130 00", .pdf = pdf}),
      addDocument({.title = "Zero", .date = "2024-03-15", .gross = "0.00", .pdf = pdf}),
      addDocument({.title = "Undated", .gross = "5.00", .pdf = pdf}),
      addDocument({.title = "No file", .date = "2024-03-15", .gross = "5.00"}),
      addDocument({.uid = "k3x9q0m2v8a1c5d7e4f6g2h8j0", .date = "2024-04-01", .gross = "50.00", .credit = true,
                   .currency = "", .pdf = pdf}),
  };
  const QString path = outPath("DATEV.zip");
  const DatevExportResult result = exportDATEVForPositions(documents, path, QStringLiteral("CHF"));
  ASSERT_FALSE(result.error) << result.error->toStdString();
  EXPECT_EQ(result.exported, 2);
  EXPECT_EQ(result.skippedUids.size(), 3);
  keepArtifact(path);

  const std::map<QString, QByteArray> entries = readArchive(path);
  // One index plus a ledger XML and a PDF for each of the two exported documents.
  ASSERT_EQ(entries.size(), 5u);
  ASSERT_TRUE(entries.count("document.xml"));
  const QStringList index = xmlOutline(entries.at("document.xml"));
  EXPECT_TRUE(index.contains("archive@version=6.0"));
  EXPECT_TRUE(index.contains("archive@generatingSystem=Quilldesk"));
  // The anchors restrict the match to the element's own line; its attributes and children start
  // with the same path and would be counted too.
  EXPECT_EQ(index.filter(QRegularExpression("^archive/content/document$")).size(), 2);
  const QStringList datafiles = index.filter("@datafile=");
  ASSERT_EQ(datafiles.size(), 2);
  EXPECT_TRUE(index.contains("archive/content/document/extension@xsi:type=accountsPayableLedger"));
  EXPECT_TRUE(index.contains("archive/content/document/extension@xsi:type=accountsReceivableLedger"));
  EXPECT_TRUE(index.contains("archive/content/document/extension/property@value=2024-03"));
  EXPECT_TRUE(index.contains("archive/content/document/extension/property@value=Ausgangsrechnungen"));
  // The outline drops namespaces, so the root element is read again to check its URI.
  QXmlStreamReader root(entries.at("document.xml"));
  root.readNextStartElement();
  EXPECT_EQ(root.namespaceUri().toString(), "http://xml.datev.de/bedi/tps/document/v06.0");

  // The attribute's value is a file name; chopping the four characters of ".xml" leaves the base
  // name under which the PDF is stored too.
  const QString firstId = datafiles[0].section('=', 1).chopped(4);
  EXPECT_EQ(firstId.size(), 14);
  ASSERT_TRUE(entries.count(firstId + ".pdf"));
  EXPECT_EQ(entries.at(firstId + ".pdf"), pdf);
  const QStringList ledger = xmlOutline(entries.at(firstId + ".xml"));
  const QString entry = "LedgerImport/consolidate/accountsPayableLedger";
  EXPECT_TRUE(ledger.contains("LedgerImport@version=6.0"));
  EXPECT_TRUE(ledger.contains("LedgerImport@generating_system=Quilldesk"));
  EXPECT_TRUE(ledger.contains("LedgerImport/consolidate@consolidatedAmount=226.00"));
  EXPECT_TRUE(ledger.contains("LedgerImport/consolidate@consolidatedInvoiceId=AB"));
  EXPECT_TRUE(ledger.contains("LedgerImport/consolidate@consolidatedCurrencyCode=EUR"));
  // The 19% line explains 119.00 of the 226.00, which leaves 107.00 for the 7% line. The tax
  // elements below must come in the same order, because amount and rate are paired by position
  // here.
  EXPECT_EQ(ledger.filter(QRegularExpression("^" + entry + "/amount=")),
            (QStringList{entry + "/amount=119.00", entry + "/amount=107.00"}));  // the lines' stored order
  EXPECT_EQ(ledger.filter(QRegularExpression("^" + entry + "/tax=")),
            (QStringList{entry + "/tax=19.00", entry + "/tax=7.00"}));
  EXPECT_TRUE(ledger.contains(entry + "/iban=DE89370400440532013000"));
  EXPECT_TRUE(ledger.contains(entry + "/supplierName=" + QString(50, QLatin1Char('c'))));
  // Children in the ledger schema's order.
  QStringList children;
  // Reduces a line such as "LedgerImport/.../amount=119.00" to "amount": first the part before the
  // equals sign, then the last path step. The list covers both ledger entries in turn, so the
  // first seven names belong to the first entry.
  for (const QString& line : ledger)
    if (line.startsWith(entry + "/") && line.contains('=')) children << line.section('=', 0, 0).section('/', -1);
  EXPECT_EQ(children.mid(0, 7), (QStringList{"date", "amount", "tax", "currencyCode", "invoiceId", "iban", "supplierName"}));

  // The second document takes its invoice id from the uid and its currency from the CHF passed to
  // the export. Without tax lines and a contact, the ledger has no tax and no customerName
  // element, not empty ones.
  const QString secondId = datafiles[1].section('=', 1).chopped(4);
  const QStringList credit = xmlOutline(entries.at(secondId + ".xml"));
  const QString creditEntry = "LedgerImport/consolidate/accountsReceivableLedger";
  EXPECT_TRUE(credit.contains("LedgerImport/consolidate@consolidatedInvoiceId=k3x9q0m2v8a1"));
  EXPECT_TRUE(credit.contains("LedgerImport/consolidate@consolidatedCurrencyCode=CHF"));
  EXPECT_TRUE(credit.contains(creditEntry + "/amount=50.00"));
  EXPECT_TRUE(credit.filter(creditEntry + "/tax").isEmpty());
  EXPECT_TRUE(credit.filter("customerName").isEmpty());
}

// Invoices and credit notes of a supplier and of a customer, each known by its other bookings
// in the library: every document in its contact's ledger, credit notes with negative amounts.
TEST_F(DatevExport, InvoicesAndCreditNotesAreBookedInTheirContactsLedger) {
  // Two debits make Paper Mill a supplier and two credits make Client a customer. The cases below
  // add their own documents to the same library, so by the time of the supplier's credit note
  // Paper Mill has three debits against it.
  for (int i = 0; i < 2; ++i) {
    addDocument({.title = "Paper", .date = "2024-02-01", .gross = "11.90", .credit = false, .contact = "Paper Mill"});
    addDocument({.title = "Consulting", .date = "2024-02-01", .gross = "500.00", .credit = true, .contact = "Client"});
  }
  const QByteArray pdf = makePdf({"document"});
  struct Case {
    const char* name;
    DocumentFields fields;
    const char* ledger;
    const char* bookingKind;
    const char* consolidated;
    const char* entries;
    const char* nameElement;
  };
  const std::vector<std::pair<double, QString>> tax19{{19, "19.00"}};
  // 9.50 of tax at 19% stands for a gross of 59.50, so the credit notes split into a single entry
  // with no rest.
  const std::vector<std::pair<double, QString>> tax19Credit{{19, "9.50"}};
  // Direction and ledger disagree in the two credit note cases, and those are the ones with
  // negative amounts. The last contact has no history, so the document's own direction picks the
  // ledger.
  const Case cases[] = {
      {"supplier's invoice", {.date = "2024-03-01", .gross = "119.00", .taxLines = tax19, .credit = false,
                              .contact = "Paper Mill"},
       "accountsPayableLedger", "Eingangsrechnungen", "119.00", "119.00@19.00", "supplierName"},
      {"supplier's credit note", {.date = "2024-03-02", .gross = "59.50", .taxLines = tax19Credit, .credit = true,
                                  .contact = "Paper Mill"},
       "accountsPayableLedger", "Eingangsrechnungen", "-59.50", "-59.50@19.00", "supplierName"},
      {"customer's invoice", {.date = "2024-03-03", .gross = "119.00", .taxLines = tax19, .credit = true,
                              .contact = "Client"},
       "accountsReceivableLedger", "Ausgangsrechnungen", "119.00", "119.00@19.00", "customerName"},
      {"credit note to a customer", {.date = "2024-03-04", .gross = "59.50", .taxLines = tax19Credit,
                                     .credit = false, .contact = "Client"},
       "accountsReceivableLedger", "Ausgangsrechnungen", "-59.50", "-59.50@19.00", "customerName"},
      {"credit of a contact without other bookings", {.date = "2024-03-05", .gross = "50.00", .credit = true,
                                                      .contact = "New Contact"},
       "accountsReceivableLedger", "Ausgangsrechnungen", "50.00", "50.00", "customerName"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The table is const, so the fields are copied before the title and the file, common to all
    // cases, are filled in.
    DocumentFields fields = c.fields;
    fields.title = QString::fromLatin1(c.name);
    fields.pdf = pdf;
    // The package is named after the day, 2024-03-01 giving 01.zip. The dates differ between the
    // cases, so no case reads another's archive.
    const QString path = outPath(QStringLiteral("%1.zip").arg(fields.date->right(2)));
    const DatevExportResult result = exportDATEVForPositions({addDocument(fields)}, path, QStringLiteral("EUR"));
    ASSERT_FALSE(result.error) << result.error->toStdString();
    const std::map<QString, QByteArray> entries = readArchive(path);
    const QStringList index = xmlOutline(entries.at("document.xml"));
    EXPECT_TRUE(index.contains(QStringLiteral("archive/content/document/extension@xsi:type=") + c.ledger));
    EXPECT_TRUE(index.contains(QStringLiteral("archive/content/document/extension/property@value=") + c.bookingKind));
    const QString id = index.filter("@datafile=").value(0).section('=', 1).chopped(4);
    const QStringList ledger = xmlOutline(entries.at(id + ".xml"));
    EXPECT_TRUE(ledger.contains(QStringLiteral("LedgerImport/consolidate@consolidatedAmount=") + c.consolidated));
    const QString entry = QStringLiteral("LedgerImport/consolidate/") + c.ledger;
    QStringList booked;
    for (const QString& line : ledger.filter(QRegularExpression("^" + entry + "/(amount|tax)=")))
      booked << line.section('=', 1);
    EXPECT_EQ(booked.join(QStringLiteral("@")), c.entries);
    // The pattern accepts both name elements, so a name written under the wrong one, or under
    // both, fails the comparison.
    EXPECT_EQ(ledger.filter(QRegularExpression("/(customerName|supplierName)=")),
              (QStringList{entry + "/" + c.nameElement + "=" + fields.contact}));
  }
}

// A document that can't be exported is still listed as skipped when the whole export fails, so the
// caller can say which one it was.
TEST_F(DatevExport, WithoutExportableDocumentsNoPackageIsWritten) {
  const QString path = outPath("DATEV.zip");
  const DatevExportResult result =
      exportDATEVForPositions({addDocument({.title = "No file", .date = "2024-03-15", .gross = "5.00"})}, path, "EUR");
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.skippedUids.size(), 1);
  EXPECT_FALSE(QFileInfo::exists(path));
  // Looks for a leftover temporary file as well. Hidden is part of the filter because QDir
  // otherwise leaves out names that begin with a dot.
  EXPECT_TRUE(QDir(outPath("")).entryList({"*.part"}, QDir::Hidden | QDir::Files).isEmpty());
}

}  // namespace
}  // namespace qd::testing
