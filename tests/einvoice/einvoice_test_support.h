// Test helpers of the e-invoice script: the shared e-invoice fixtures, what an independent
// XML reader finds in them, hybrid PDFs made with qpdf, pdftotext, worker threads and the
// log lines written meanwhile.

#ifndef QUILLDESK_TESTS_EINVOICE_EINVOICE_TEST_SUPPORT_H_
#define QUILLDESK_TESTS_EINVOICE_EINVOICE_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "platform/kit/decimal.h"

namespace qd::test {

// The folder of the shared e-invoice fixtures (UBL and CII of the same business cases).
QString einvoiceFixturesFolder();
bool haveEInvoiceFixtures();
#define QD_SKIP_WITHOUT_EINVOICE_FIXTURES()                       \
  if (!::qd::test::haveEInvoiceFixtures())                        \
  GTEST_SKIP() << "The shared e-invoice fixtures are not there: " \
               << ::qd::test::einvoiceFixturesFolder().toStdString()
// The fixture's text; empty when it cannot be read.
QString einvoiceFixture(const QString& fileName);
// The UBL fixture with its first line item repeated count times: a large invoice.
QString ublInvoiceWithLines(int count);

// What the XML says, read with Qt's XML reader by element paths of UBL and CII.
struct InvoiceFacts {
  QString number;
  QString sellerName;
  QString currency;
  int day = 0;  // yyyymmdd
  std::optional<Decimal> gross;
  std::optional<Decimal> tax;  // in the invoice currency
};
InvoiceFacts invoiceFactsOfXml(const QString& xml);

// The e-invoice script's rendering of the XML in German (whose totals the feature script
// reads right, see the e-invoice corpus), made on a worker thread; empty when it fails.
QByteArray germanRenderedPdf(const QString& xml);

// The text of the PDF by pdftotext; empty when it fails.
QString pdfToText(const QByteArray& pdf);
// True when qpdf --check finds no fault.
bool qpdfChecks(const QByteArray& pdf);

struct EmbeddedFile {
  QString name;
  QByteArray data;
};
// The PDF with the files added to its embedded-files name tree and to the catalog's
// associated files, written with compressed streams and, when asked, object streams.
QByteArray pdfWithEmbeddedFiles(const QByteArray& pdf, const std::vector<EmbeddedFile>& files,
                                bool objectStreams = true);

// Runs the work on a thread of its own, as import operations do, and gives its result.
template <typename Work>
auto onWorkerThread(Work work) -> decltype(work()) {
  decltype(work()) result{};
  std::thread worker([&] { result = work(); });
  worker.join();
  return result;
}

// The messages of log lines written on any thread while it lives.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  QStringList messages() const;
  bool contains(const QString& part) const;

 private:
  struct Shared {
    mutable std::mutex mutex;
    QStringList messages;
  };
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
  int handler_ = 0;
};

}  // namespace qd::test

#endif  // QUILLDESK_TESTS_EINVOICE_EINVOICE_TEST_SUPPORT_H_
