// Importing 50 HTML mails of about 50 KB each end to end (mail reading, rendering of the
// body to PDF, recognition by the feature script, stored files) into a new library, with
// the resident memory of the process before and after the batch.
//
// The first conversion of the process starts the web engine (its in-process browser side),
// which then stays for the program's life: one mail is imported into a library of its own
// before the batches, so "before" holds the engine and the growth is what a batch keeps.
// The counters give the batch that kept the most.

#include "bench_import_library.h"

#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <tuple>
#include <utility>

#include <benchmark/benchmark.h>

namespace {

constexpr int kMails = 50;

QByteArray htmlMail(int number) {
  QByteArray rows;
  for (int i = 0; rows.size() < 50 * 1024; ++i)
    rows += "<tr><td>Position " + QByteArray::number(i) + "</td><td>Artikel " + QByteArray::number(number * 1000 + i) +
            "</td><td>12,50 EUR</td></tr>\r\n";
  return "From: shop@example.org\r\nTo: kunde@example.org\r\nDate: Mon, 03 Mar 2025 12:00:00 +0100\r\n"
         "Subject: Bestellung " + QByteArray::number(number) + "\r\nMessage-ID: <" + QByteArray::number(number) +
         "@example.org>\r\nMIME-Version: 1.0\r\nContent-Type: text/html; charset=utf-8\r\n\r\n"
         "<html><head><title>Bestellung</title></head><body><h1>Rechnung " + QByteArray::number(number) +
         "</h1><table>" + rows + "</table><p>Summe 99,00 EUR</p></body></html>\r\n";
}

// Resident memory in MB, from the kernel's account of this process.
double residentMB() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
  return 0;
}

// Imports the files into the open library and waits until they are in; the number imported.
int importAll(qd::bench::ImportLibrary& opened, const std::vector<qd::ImportItem>& items) {
  auto session = std::make_shared<qd::VXImportSession>();
  QEventLoop loop;
  opened.import->importFiles(items, session, [&loop] { loop.quit(); });
  loop.exec();
  opened.import->importQueue().waitUntilAllOperationsAreFinished();
  return session->importCount();
}

void BM_ImportHtmlMails(benchmark::State& state) {
  QTemporaryDir mailDir;
  std::vector<qd::ImportItem> items;
  for (int i = 0; i < kMails; ++i) {
    QFile file(mailDir.filePath(QStringLiteral("mail-%1.eml").arg(i)));
    file.open(QIODevice::WriteOnly);
    file.write(htmlMail(i));
    items.push_back(file.fileName());
  }
  {
    qd::bench::ImportLibrary warmUp;
    if (!warmUp.open() || importAll(warmUp, {items.front()}) != 1) {
      state.SkipWithError("the warm-up mail was not imported");
      return;
    }
  }
  double before = 0, after = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto opened = std::make_unique<qd::bench::ImportLibrary>();
    if (!opened->open()) {
      state.SkipWithError("library did not open");
      return;
    }
    const double batchBefore = residentMB();
    state.ResumeTiming();

    const int imported = importAll(*opened, items);

    state.PauseTiming();
    const double batchAfter = residentMB();
    if (imported != kMails) state.SkipWithError("not every mail was imported");
    if (before == 0 || batchAfter - batchBefore > after - before) std::tie(before, after) = std::pair(batchBefore, batchAfter);
    opened.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kMails);
  state.counters["rss_before_MB"] = before;
  state.counters["rss_after_MB"] = after;
  state.counters["rss_growth_MB"] = after - before;
}
BENCHMARK(BM_ImportHtmlMails)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
