#include "import/html/vx_process_html.h"

#include "foundation/logger.h"
#include "foundation/main_thread.h"
#include "import/html/html_page_p.h"
#include "platform/pdfkit/pdf_document.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QPageSize>
#include <QTemporaryFile>

#include <atomic>

namespace qd {

namespace {

std::atomic<std::chrono::milliseconds::rep> loadTimeoutMs{10000};
// Printing a long page lays it out once more; it gets more time than the load.
std::atomic<std::chrono::milliseconds::rep> printTimeoutMs{60000};

// Left 2 cm (56.7 pt), top, right and bottom 1 cm (28.35 pt). The engine takes margins in
// whole points, rounded to the nearest; rounded up here, so nothing is printed nearer the
// edge than those lengths.
const QMarginsF kMargins(57, 29, 29, 29);

QPageLayout pageLayout() {
  const bool usUnits = QLocale().measurementSystem() == QLocale::ImperialUSSystem;
  return QPageLayout(QPageSize(usUnits ? QPageSize::Letter : QPageSize::A4), QPageLayout::Portrait, kMargins,
                     QPageLayout::Point);
}

// The text as UTF-8 behind a byte-order mark: the mark outranks any charset the HTML
// itself still names, which no longer holds once the text is decoded.
QByteArray htmlFileBytes(const VXProcessHTML::Input& input) {
  if (const auto* text = std::get_if<QString>(&input)) return QByteArrayLiteral("\xEF\xBB\xBF") + text->toUtf8();
  return std::get<QByteArray>(input);
}

QByteArray withTitle(const QByteArray& pdf, const QString& title) {
  std::shared_ptr<PdfDocument> document = PdfDocument::open(pdf);
  if (!document) return pdf;
  document->setInfoText("/Title", title);
  return document->write().value_or(pdf);
}

}  // namespace

void VXProcessHTML::setTimeouts(std::chrono::milliseconds load, std::chrono::milliseconds print) {
  loadTimeoutMs = load.count();
  printTimeoutMs = print.count();
}

std::chrono::milliseconds VXProcessHTML::loadTimeout() { return std::chrono::milliseconds(loadTimeoutMs.load()); }

bool VXProcessHTML::waitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& changed,
                            std::chrono::milliseconds time, const std::function<bool()>& done) const {
  // In slices, so that a cancelled import (a library closing) does not wait out the timeouts.
  constexpr std::chrono::milliseconds kSlice(100);
  const auto deadline = std::chrono::steady_clock::now() + time;
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    if (isCancelled_ && isCancelled_()) return false;
    changed.wait_until(lock, std::min(deadline, std::chrono::steady_clock::now() + kSlice));
  }
  return !(isCancelled_ && isCancelled_());
}

VXProcessHTML::Result VXProcessHTML::performWithData(const Input& input) {
  // The page lives on the main thread, which would wait on itself here.
  if (isMainThread()) {
    QD_SOFT_ASSERT_MSG(!isMainThread(), QStringLiteral("Code running unexpectedly on main thread."));
    return {QByteArray(), QStringLiteral("HTML cannot be converted on the main thread")};
  }
  // The engine aborts the process without a GUI application.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    return {QByteArray(), QStringLiteral("HTML can only be converted in a graphical application")};
  HTMLPageRequest request;
  request.resources = resources_;
  request.layout = pageLayout();
  QString title = kUntitled;
  // setHtml() stops at 2 MB and then shows a blank page as a success: a file has no limit.
  QTemporaryFile file(QDir::tempPath() + QStringLiteral("/quilldesk-XXXXXX.html"));
  if (const auto* url = std::get_if<QUrl>(&input)) {
    request.url = *url;
    request.local = false;
    if (const QString name = QFileInfo(url->path()).fileName(); !name.isEmpty()) title = name;
  } else {
    if (!file.open() || file.write(htmlFileBytes(input)) < 0 || !file.flush())
      return {QByteArray(), QStringLiteral("The HTML could not be written to a temporary file")};
    file.close();
    request.url = QUrl::fromLocalFile(file.fileName());
  }

  auto state = std::make_shared<HTMLRenderState>();
  // A file is there from the start; only a web page's document has to arrive.
  state->documentArrived = request.local;
  HTMLPage* page = nullptr;
  runOnMainAndWait([&] { page = new HTMLPage(std::move(request), state); });
  Result result;
  {
    std::unique_lock lock(state->mutex);
    if (!waitFor(lock, state->changed, loadTimeout(), [&] { return state->loadEnded; })) {
      result.failure = QStringLiteral("The conversion was cancelled");
    } else if (!state->loadFailure.isEmpty()) {
      result.failure = state->loadFailure;
    } else if (!state->loadEnded && !state->documentArrived) {
      result.failure = QStringLiteral("The page did not arrive within %1 seconds").arg(loadTimeout().count() / 1000.0);
    } else if (!state->loadEnded) {
      LumoLogger::log().warn(QStringLiteral("ProcessHTML: Timeout reached"));
    }
  }
  if (result.failure.isEmpty()) {
    runOnMainAndWait([&] { page->print(); });
    std::unique_lock lock(state->mutex);
    if (!waitFor(lock, state->changed, std::chrono::milliseconds(printTimeoutMs.load()), [&] { return state->printed; }))
      result.failure = QStringLiteral("The conversion was cancelled");
    // An empty result is the caller's general failure.
    else if (state->pdf.isEmpty())
      LumoLogger::log().warn(QStringLiteral("Problems getting PDF from web data"));
    result.pdf = state->pdf;
  }
  // Released before the file it shows is removed.
  runOnMainAndWait([&] { delete page; });
  if (!result.failure.isEmpty()) {
    LumoLogger::log().warn(QStringLiteral("ProcessHTML: %1").arg(result.failure));
    return {QByteArray(), result.failure};
  }
  if (!result.pdf.isEmpty()) result.pdf = withTitle(result.pdf, title);
  return result;
}

}  // namespace qd
