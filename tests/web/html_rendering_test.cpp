/*
 * Converts HTML text, raw bytes, a large mail and web pages to PDF and reads text, word positions
 * and title back out of the result. Most conversions go through offMain, because the converter
 * refuses to work on the main thread. Pages come from a loopback server in the test, which can
 * answer a path, leave it hanging or count requests. The timeouts are static and stay in force for
 * later conversions, so a test that shortens them has to restore them.
 */
#include "import/html/vx_process_html.h"

#include "loopback_server.h"
#include "off_main.h"
#include "pdf_inspection.h"
#include "test_mails.h"

#include <QDir>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

namespace qd {
namespace {

// Finds files by their name prefix in the shared temporary folder, so another running instance
// could show up here too.
QStringList temporaryHtmlFiles() {
  return QDir(QDir::tempPath()).entryList({QStringLiteral("quilldesk-*")}, QDir::Files);
}

// The converter is created inside the call, so it lives on the same thread that uses it.
VXProcessHTML::Result render(const VXProcessHTML::Input& input, QHash<QString, HTMLResource> resources = {}) {
  return test::offMain([&] {
    VXProcessHTML converter;
    converter.setResources(resources);
    return converter.performWithData(input);
  });
}

// Past setHtml()'s 2 MB limit a page would come out blank, reported as a success.
TEST(HTMLRendering, LargeHtmlPrintsFromFirstToLastRowWithinTheMargins) {
  const VXProcessHTML::Result result = render(test::largeHtmlMail(3 * 1024 * 1024));
  ASSERT_TRUE(result.failure.isEmpty()) << result.failure.toStdString();
  const std::vector<test::PdfWord> words = test::pdfWords(result.pdf);
  ASSERT_FALSE(words.empty());
  const QString text = test::pdfText(result.pdf);
  EXPECT_TRUE(text.startsWith(QStringLiteral("Erste Zeile")));
  EXPECT_TRUE(text.endsWith(QStringLiteral("Letzte Zeile")));
  // Starts beyond any real position, so the first word replaces both values and the smallest ones
  // remain.
  double left = 1e9, top = 1e9;
  for (const test::PdfWord& word : words) {
    left = std::min(left, word.x);
    top = std::min(top, word.y);
  }
  EXPECT_GE(left, 56.7);
  EXPECT_GE(top, 28.35);
  EXPECT_EQ(test::pdfTitle(result.pdf), QStringLiteral("Ledra HTML"));
  EXPECT_EQ(temporaryHtmlFiles(), QStringList());
}

TEST(HTMLRendering, HtmlBytesWithoutCharsetReadAsUtf8) {
  // The literal is split before the e, which would otherwise be read as one more digit of the hex
  // escape.
  const VXProcessHTML::Result result = render(QByteArray("<p>Stra\xC3\x9F" "e 12,50 \xE2\x82\xAC</p>"));
  ASSERT_TRUE(result.failure.isEmpty());
  EXPECT_TRUE(test::pdfText(result.pdf).contains(QStringLiteral("Straße 12,50 €")));
}

// A mail may try to leave for the web by itself: it stays where it is.
TEST(HTMLRendering, LocalHtmlNeverNavigatesAway) {
  test::LoopbackServer server;
  server.answer(QStringLiteral("/elsewhere"), "text/html", "<p>Anderswo</p>");
  const QByteArray html = "<html><head><meta http-equiv=\"refresh\" content=\"0; url=" +
                          server.url(QStringLiteral("/elsewhere")).toEncoded() +
                          "\"></head><body><p>Hier bleiben</p></body></html>";
  const VXProcessHTML::Result result = render(html);
  ASSERT_TRUE(result.failure.isEmpty()) << result.failure.toStdString();
  EXPECT_TRUE(test::pdfText(result.pdf).contains(QStringLiteral("Hier bleiben")));
  // The refresh is due at once, so a count of zero shows that it was stopped before any request
  // and not merely that its page was left out.
  EXPECT_EQ(server.allRequests(), 0);
}

TEST(HTMLRendering, WebPageIsTitledWithItsLastPathComponent) {
  test::LoopbackServer server;
  server.answer(QStringLiteral("/shop/beleg-991"), "text/html", "<p>Beleg 991</p>");
  const VXProcessHTML::Result result = render(server.url(QStringLiteral("/shop/beleg-991")));
  ASSERT_TRUE(result.failure.isEmpty()) << result.failure.toStdString();
  EXPECT_EQ(test::pdfTitle(result.pdf), QStringLiteral("beleg-991"));
  EXPECT_TRUE(test::pdfText(result.pdf).contains(QStringLiteral("Beleg 991")));
}

TEST(HTMLRendering, MainDocumentThatNeverArrivesFails) {
  test::LoopbackServer server;
  server.hang(QStringLiteral("/slow"));
  // Shortens only the first limit, so the test ends in seconds. Both are set back before the
  // checks.
  VXProcessHTML::setTimeouts(std::chrono::milliseconds(1500), std::chrono::seconds(60));
  const VXProcessHTML::Result result = render(server.url(QStringLiteral("/slow")));
  VXProcessHTML::setTimeouts(std::chrono::seconds(10), std::chrono::seconds(60));
  EXPECT_TRUE(result.pdf.isEmpty());
  EXPECT_FALSE(result.failure.isEmpty());
}

// A library closing cancels its imports: a page that hangs must not hold it for the timeouts.
TEST(HTMLRendering, CancelledConversionStopsWaiting) {
  test::LoopbackServer server;
  server.hang(QStringLiteral("/slow"));
  // Atomic because the canceller thread sets it while the conversion reads it.
  std::atomic<bool> cancelled = false;
  const VXProcessHTML::Result result = test::offMain([&] {
    VXProcessHTML converter;
    converter.setCancelCheck([&] { return cancelled.load(); });
    std::thread canceller([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      cancelled = true;
    });
    VXProcessHTML::Result answer = converter.performWithData(server.url(QStringLiteral("/slow")));
    // A std::thread destroyed without being joined ends the whole program.
    canceller.join();
    return answer;
  });
  EXPECT_TRUE(result.pdf.isEmpty());
  // Ended by the cancellation, not by the load timeout's failure.
  EXPECT_EQ(result.failure, QStringLiteral("The conversion was cancelled"));
}

TEST(HTMLRendering, CallOnTheMainThreadIsRefused) {
  VXProcessHTML converter;
  // Called directly and not through render(), as the test body itself runs on the main thread.
  const VXProcessHTML::Result result = converter.performWithData(QStringLiteral("<p>x</p>"));
  EXPECT_TRUE(result.pdf.isEmpty());
  EXPECT_FALSE(result.failure.isEmpty());
}

}  // namespace
}  // namespace qd
