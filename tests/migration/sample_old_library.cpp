/*
 * Fills an old package with a small fixed set of records, files and settings, all within the
 * constructor. Records that others refer to are inserted first, since a to-one property holds the
 * key that insert() returned; join rows follow once both sides exist. The store is closed at the
 * end, so tests get a finished package, and they compare the results with the bytes and dates kept
 * in the members.
 */
#include "sample_old_library.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTimeZone>

namespace qd::testing {
namespace {

// The old settings file: the currency and the export template as the older version archived
// it (the keyed archive the template tests read, written by make_keyed_archives.py).
QByteArray oldSettings() {
  // The archive goes into the XML as base64 text, the form a data element needs. If it cannot be
  // opened, the failure is recorded and the element stays empty.
  QFile archive(QStringLiteral(QUILLDESK_TEST_DATA "/../model/data/old_export_template.bplist"));
  if (!archive.open(QIODevice::ReadOnly)) ADD_FAILURE() << "no " << archive.fileName().toStdString();
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
         "<key>currency</key><string>EUR</string>"
         "<key>exportPattern</key><data>" + archive.readAll().toBase64() + "</data></dict></plist>\n";
}

}  // namespace

// The fixture is declared first and so is ready before the contents are made. The PDFs carry
// different texts, so a mix-up of the stored file and the original is noticed. The creation time
// is in UTC with milliseconds; the invoice date is noon in local time, so its number in the store
// depends on the machine's time zone.
SampleOldLibrary::SampleOldLibrary(EntityNumbering numbering, bool keepLog)
    : fixture(numbering),
      invoicePdf(smallPdf(QStringLiteral("Invoice 2023-117"))),
      originalPdf(smallPdf(QStringLiteral("Invoice 2023-117 as mailed"))),
      scanBytes(smallPdf(QStringLiteral("Scanned receipt"))),
      settings(oldSettings()),
      invoiceCreated(QDateTime(QDate(2023, 3, 14), QTime(9, 26, 53, 589), Qt::UTC)),
      invoiceDate(QDateTime(QDate(2023, 3, 10), QTime(12, 0), Qt::LocalTime)) {
  using V = std::map<QString, QVariant>;
  const qlonglong office = fixture.insert("CategoryEntity", V{{"uid", kCategoryUid}, {"title", "Office"},
                                                            {"notes", "paper and ink"}, {"archived", 0}});
  // No document refers to this category, nor to the second sender below.
  fixture.insert("CategoryEntity", V{{"uid", "cat0000000000000000000000b"}, {"title", "Old"}, {"archived", 1}});
  const qlonglong printer = fixture.insert("SenderEntity", V{{"uid", kSenderUid}, {"title", "Printer Shop"},
                                                           {"iban", "DE89370400440532013000"}});
  fixture.insert("SenderEntity", V{{"uid", "snd0000000000000000000000b"}, {"title", "Bakery"}});
  // People of the address book are not senders and are not converted.
  fixture.insert("ContactEntity", V{{"uid", "con0000000000000000000000a"}, {"title", "Me"}});
  const qlonglong tagA = fixture.insert("TagEntity", V{{"uid", kTagA}, {"title", "tax"}});
  const qlonglong tagB = fixture.insert("TagEntity", V{{"uid", kTagB}, {"title", "2023"}, {"notes", "year"}});
  // The invoice is linked to both banks, and the one with the lower key has no IBAN. A reader that
  // looks at the first bank alone finds none.
  const qlonglong bankWithout = fixture.insert("BankEntity", V{{"uid", "bnk0000000000000000000000a"}});
  const qlonglong bank = fixture.insert("BankEntity", V{{"uid", "bnk0000000000000000000000b"}, {"iban", "DE02120300000000202051"}});

  const qlonglong storage = fixture.insert("FileStorageEntity", V{{"uid", "sto0000000000000000000000a"}, {"size", qlonglong(invoicePdf.size())},
                                                                {"uti", "com.adobe.pdf"}, {"extension", "pdf"}});
  const qlonglong originalStorage =
      fixture.insert("FileStorageEntity", V{{"uid", "sto0000000000000000000000b"}, {"size", qlonglong(originalPdf.size())},
                                            {"uti", "com.adobe.pdf"}, {"extension", "pdf"}});
  const qlonglong scanStorage = fixture.insert("FileStorageEntity", V{{"uid", "sto0000000000000000000000c"}});
  // The record exists, but no file is written for it under Documents/, so the note's file cannot
  // be found.
  const qlonglong missingStorage = fixture.insert("FileStorageEntity", V{{"uid", "sto0000000000000000000000d"}, {"uti", "com.adobe.pdf"}});
  fixture.addStoredFile("sto0000000000000000000000a", invoicePdf);
  fixture.addStoredFile("sto0000000000000000000000b", originalPdf);
  fixture.addStoredFile("sto0000000000000000000000c", scanBytes);
  // A document reaches its bytes in steps: documentFile names a FileEntity, its storage names a
  // FileStorageEntity, and that record's uid is the file's name under Documents/. For the invoice
  // this ends at the bytes of invoicePdf.
  const qlonglong file = fixture.insert("FileEntity", V{{"storage", storage}});
  const qlonglong originalFile = fixture.insert("FileEntity", V{{"storage", originalStorage}});
  const qlonglong scanFile = fixture.insert("FileEntity", V{{"storage", scanStorage}});
  const qlonglong missingFile = fixture.insert("FileEntity", V{{"storage", missingStorage}});

  // The amounts come as numbers and as text; "19.00" lands in a numeric column and is stored as
  // 19. Counted from 10 March, the payment date is 14 March and the due date 24 March.
  const qlonglong invoice = fixture.insert(
      "DocumentEntity",
      V{{"uid", kInvoiceUid}, {"title", "Toner"}, {"name", "Invoice 2023-117"}, {"notes", "paid in cash"},
        {"dateCreated", invoiceCreated}, {"dateUpdated", invoiceCreated.addDays(30)}, {"gross", 119.0},
        {"amount", 100.0}, {"tax", "19.00"}, {"net", 100.0}, {"exchangeRate", 1}, {"currencyCode", "EUR"},
        {"date", invoiceDate}, {"paymentDate", invoiceDate.addDays(4)}, {"dueDate", invoiceDate.addDays(14)},
        {"credit", 0}, {"inbox", 1}, {"busy", 0}, {"ocr", 1}, {"confirmed", 1}, {"content", "Toner 1x 100.00"},
        {"reference", "R-117"}, {"metaData", "fp:printer"}, {"urlString", "https://shop.example/117"},
        {"documentFile", file}, {"originalFile", originalFile}, {"category", office}, {"sender", printer}});
  fixture.link("tags", invoice, tagA);
  fixture.link("tags", invoice, tagB);
  fixture.link("banks", invoice, bankWithout);
  fixture.link("banks", invoice, bank);
  // Two values share the rate of 19 percent. Their amounts, 10 and 9, add up to the invoice's tax
  // of 19.
  fixture.insert("TaxValueEntity", V{{"document", invoice}, {"percent", 19.0}, {"amount", 10.0}});
  fixture.insert("TaxValueEntity", V{{"document", invoice}, {"percent", 19.0}, {"amount", 9.0}});
  fixture.insert("TaxValueEntity", V{{"document", invoice}, {"percent", 5.5}, {"amount", "1.1"}});
  fixture.insert("TaxValueEntity", V{{"document", invoice}, {"percent", 7.0}});  // no amount: left out

  // Has no amounts at all, is archived and points to the storage without a file.
  fixture.insert("DocumentEntity", V{{"uid", kNoteUid}, {"title", "Note"}, {"exchangeRate", 1.25},
                                     {"documentFile", missingFile}, {"archived", 1}});
  fixture.insert("DocumentEntity", V{{"uid", kScanUid}, {"title", "Receipt"}, {"gross", 4.2},
                                     {"documentFile", scanFile}, {"credit", 1}});
  fixture.writeSettings(settings);
  // Has to come last, since nothing can be inserted afterwards. With keepLog the latest records
  // remain in the write-ahead log, and a reader of the main file alone would miss them.
  fixture.close(keepLog);
}

}  // namespace qd::testing
