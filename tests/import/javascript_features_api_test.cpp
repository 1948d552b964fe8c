/*
 * Checks the layer that turns PDF pages into JSON, hands them to the feature script with a
 * configuration and filters the answer. Most tests use an echo script that reports what it
 * received, so the argument's form, the page count and the configuration can be read from the
 * answer. The import and one-page entries drop answers without success, while parseFeatures and
 * parseFound pass them on. The last tests run the shipped script and the engine that each thread
 * keeps between calls.
 */
#include "import/js/javascript_features_api.h"

#include "foundation/json.h"
#include "import/js/recognised_values.h"
#include "import/js/thread_scripts.h"
#include "pdf/page_words.h"
#include "pdf/smart_pdf_document.h"

#include <limits>

#include <gtest/gtest.h>

#include "script_test_support.h"

namespace qd {
namespace {

using test::LogCapture;
using test::ScriptFolder;

// Answers with what it was given; the answer's "success" is the global `success`.
const char kEchoScript[] = R"JS(
var success = true;
function describe(json, config) {
  nativeLogInfo(4, "echo.js", "called");
  var found = JSON.parse(json);
  var firstItem = found.pages.length > 0 && found.pages[0].items ? found.pages[0].items[0].text : null;
  return { success: success, info: {}, argumentType: typeof json, pages: found.pages.length, firstItem: firstItem,
           source: found.source || null, config: config, text: "the script's own text" };
}
function swiftParseFeatures(json, config) { return describe(json, config); }
function swiftParseFound(json, config) { return describe(json, config); }
function setSuccess(value) { success = value; return {}; }
)JS";

// The success value is a global of the script, so it stays as set for later calls on the same
// api_. A new fixture starts again with true.
class JavascriptFeaturesAPITest : public ::testing::Test {
 protected:
  // The comma expression writes the script into the folder before api_ is built from the path. It
  // relies on folder_ being declared before api_, as members are initialised in that order.
  JavascriptFeaturesAPITest() : api_((folder_.add(QStringLiteral("dump02"), kEchoScript), folder_.path())) {}
  void setSuccess(const Value& value) { api_.call(QStringLiteral("setSuccess"), {value}); }

  ScriptFolder folder_;
  JavascriptFeaturesAPI api_;
};

std::vector<QStringList> numberedPages(int count) {
  std::vector<QStringList> pages;
  // The page number is part of the first word, so page 2 is recognised by the item text Page2.
  for (int i = 1; i <= count; ++i) pages.push_back({QStringLiteral("Page%1 of the letter").arg(i), "Second line"});
  return pages;
}

TEST(JavascriptFeaturesConfiguration, WithoutLibraryAndWithOne) {
  // Without a library the currency is USD, there are no tax rates and maxPages is null rather than
  // left out.
  EXPECT_EQ(JavascriptFeaturesAPI::featuresConfiguration(std::nullopt),
            Value({{"taxRates", Value(ValueArray{})},
                   {"currency", "USD"},
                   {"preferMDY", false},
                   {"maxPages", Value::null()},
                   {"debug", false}}));
  // The configuration for found documents has just these two entries, with or without a library.
  EXPECT_EQ(JavascriptFeaturesAPI::foundConfiguration(std::nullopt),
            Value({{"preferMDY", false}, {"debug", false}}));

  // A library without shared settings supplies its currency alone, and the rest keeps the
  // defaults.
  FeatureLibrarySettings withoutShared{QStringLiteral("CHF"), std::nullopt};
  EXPECT_EQ(JavascriptFeaturesAPI::featuresConfiguration(withoutShared),
            Value({{"taxRates", Value(ValueArray{})},
                   {"currency", "CHF"},
                   {"preferMDY", false},
                   {"maxPages", Value::null()},
                   {"debug", false}}));

  // The shared part holds the tax rates, the month-first preference and the page limit, here 2.
  FeatureLibrarySettings library{QStringLiteral("EUR"),
                                 FeatureLibrarySettings::Shared{{Decimal(7), Decimal::parse(u"19.5")}, true, 2}};
  EXPECT_EQ(JavascriptFeaturesAPI::featuresConfiguration(library),
            Value({{"taxRates", Value(ValueArray{Value(Decimal(7)), Value(Decimal::parse(u"19.5"))})},
                   {"currency", "EUR"},
                   {"preferMDY", true},
                   {"maxPages", Value(int64_t{2})},
                   {"debug", false}}));
  EXPECT_EQ(JavascriptFeaturesAPI::foundConfiguration(library), Value({{"preferMDY", true}, {"debug", false}}));
}

TEST_F(JavascriptFeaturesAPITest, ImportSendsThreePagesAsJSONTextWithTheConfiguration) {
  FeatureLibrarySettings library{QStringLiteral("EUR"), FeatureLibrarySettings::Shared{{Decimal(19)}, false, 10}};
  std::optional<Value> answer = api_.parseFeaturesForImportWithData(test::textPdf(numberedPages(10)), library);
  ASSERT_TRUE(answer);
  EXPECT_EQ((*answer)["argumentType"], Value("string"));
  // The PDF has ten pages and maxPages is 10, yet three are sent. The limit on sent pages does not
  // follow the setting, which is merely passed on to the script.
  EXPECT_EQ((*answer)["pages"], Value(3));
  EXPECT_EQ((*answer)["firstItem"], Value("Page1"));
  EXPECT_EQ((*answer)["source"], Value("pdf"));
  // The rates arrive in the script as numbers.
  EXPECT_EQ((*answer)["config"],
            Value({{"taxRates", Value(ValueArray{Value(19)})},
                   {"currency", "EUR"},
                   {"preferMDY", false},
                   {"maxPages", Value(10)},
                   {"debug", false}}));
}

TEST_F(JavascriptFeaturesAPITest, ImportAnswerCarriesTheWholeTextOfThePDF) {
  const QByteArray pdf = test::textPdf(numberedPages(4));
  std::optional<Value> answer = api_.parseFeaturesForImportWithData(pdf, std::nullopt);
  ASSERT_TRUE(answer);
  // All four pages appear, although the script is sent three at most. The text is therefore read
  // from the PDF itself and replaces the one the script returned.
  EXPECT_EQ((*answer)["text"],
            Value("Page1 of the letter\nSecond line\nPage2 of the letter\nSecond line\n"
                  "Page3 of the letter\nSecond line\nPage4 of the letter\nSecond line"));
}

TEST_F(JavascriptFeaturesAPITest, BytesThatAreNoPDFNeverReachTheScript) {
  LogCapture log;
  EXPECT_FALSE(api_.parseFeaturesForImportWithData("no PDF at all", std::nullopt));
  EXPECT_FALSE(api_.parseFeaturesForImportWithData(QByteArray(), std::nullopt));
  // The echo script logs a line on each call, so an empty result shows that neither input got as
  // far as the script.
  EXPECT_TRUE(log.startingWith("called").empty());
}

TEST_F(JavascriptFeaturesAPITest, OnlyTheBooleanTrueCountsAsSuccess) {
  const QByteArray pdf = test::textPdf(numberedPages(1));
  SmartFoundDocument found = SmartPDFDocument::fromData(pdf)->foundDocument(3);
  // 1 and "true" would count as true in a script, but the import entry accepts nothing except the
  // boolean.
  for (const Value& success : {Value(false), Value(1), Value("true"), Value::null()}) {
    setSuccess(success);
    EXPECT_FALSE(api_.parseFeaturesForImportWithData(pdf, std::nullopt)) << stableJSONString(success).toStdString();
    // The plain entries hand such answers back unchanged.
    std::optional<Value> answer = api_.parseFound(found, std::nullopt);
    ASSERT_TRUE(answer);
    EXPECT_EQ((*answer)["success"], success);
    EXPECT_EQ((*answer)["text"], Value("the script's own text"));
    ASSERT_TRUE(api_.parseFeatures(found, std::nullopt));
  }
}

TEST_F(JavascriptFeaturesAPITest, OnePageEntrySendsThatPageAlone) {
  std::unique_ptr<SmartPDFDocument> document = SmartPDFDocument::fromData(test::textPdf(numberedPages(3)));
  ASSERT_TRUE(document);
  // Page indexes start at 0, so page(1) is the second page. The script still sees a document of
  // one page.
  const PdfPage second = document->page(1)->pdfPage();
  std::optional<Value> answer = api_.parseFeaturesFromPdfPage(&second, std::nullopt);
  ASSERT_TRUE(answer);
  EXPECT_EQ((*answer)["pages"], Value(1));
  EXPECT_EQ((*answer)["firstItem"], Value("Page2"));
  // The single page is sent without a source, and with the short configuration rather than the one
  // for features.
  EXPECT_EQ((*answer)["source"], Value::null());
  EXPECT_EQ((*answer)["config"], Value({{"preferMDY", false}, {"debug", false}}));

  EXPECT_FALSE(api_.parseFeaturesFromPdfPage(nullptr, std::nullopt));
  setSuccess(Value(false));
  // This entry checks success as the import entry does, so a valid page still gives nothing.
  EXPECT_FALSE(api_.parseFeaturesFromPdfPage(&second, std::nullopt));
}

TEST_F(JavascriptFeaturesAPITest, FoundDocumentThatCannotBeWrittenIsNotSent) {
  SmartFoundDocument found;
  SmartFoundPage page;
  // JSON has no way to write infinity, so encoding fails. The call has to stop there, with one log
  // line and without running the script.
  page.dpi = std::numeric_limits<double>::infinity();
  found.pages.emplace().push_back(page);
  LogCapture log;
  EXPECT_FALSE(api_.parseFeatures(found, std::nullopt));
  EXPECT_EQ(log.startingWith("#js JSON encoding failed").size(), 1u);
  EXPECT_TRUE(log.startingWith("called").empty());
}

// The shipped feature script answers in the agreed form.
TEST(JavascriptFeaturesShippedScript, AnswersTheInterface) {
  // The capture comes before the instance so that a failure to load the shipped script would be
  // seen.
  LogCapture log;
  JavascriptFeaturesAPI api;
  EXPECT_TRUE(log.startingWith("Error: ").empty());
  const QByteArray pdf =
      test::textPdf({{"Sample Supplies Ltd", "Invoice 2024-17", "IBAN DE89 3704 0044 0532 0130 00", "Total 119.00"}});
  std::optional<Value> answer = api.parseFeaturesForImportWithData(pdf, std::nullopt);
  ASSERT_TRUE(answer);
  EXPECT_TRUE((*answer)["info"].isObject());
  EXPECT_TRUE((*answer)["text"].toString().contains("Sample Supplies Ltd"));
  // The import's answer must also be in a form that the next step can turn into recognised values.
  EXPECT_TRUE(recognisedValuesFromAnswer(answer));

  std::unique_ptr<SmartPDFDocument> document = SmartPDFDocument::fromData(pdf);
  const PdfPage page = document->page(0)->pdfPage();
  SmartFoundDocument onePage;
  onePage.pages.emplace().push_back(smartFoundPage(page));
  std::optional<Value> found = api.parseFound(onePage, std::nullopt);
  ASSERT_TRUE(found);
  EXPECT_TRUE((*found)["success"].isBool());
  EXPECT_TRUE((*found)["info"]["found"].isArray());
  EXPECT_TRUE(log.startingWith("JS Error: ").empty());
}

// A thread keeps its engine between calls; once released, the next call gets a new one
// that answers as the first did.
TEST(ThreadScripts, KeptUntilReleasedThenMadeAgain) {
  LogCapture log;
  const QByteArray pdf = test::textPdf({{"Sample Supplies Ltd", "Total 119.00"}});
  JavascriptFeaturesAPI* first = &threadFeaturesScript();
  // The same address means the thread got its existing engine back, not a second one.
  EXPECT_EQ(&threadFeaturesScript(), first);
  ASSERT_TRUE(threadFeaturesScript().parseFeaturesForImportWithData(pdf, std::nullopt));
  releaseThreadScripts();
  // The new engine is judged by its answer and not by its address, since a new object may be
  // placed where the old one was.
  std::optional<Value> answer = threadFeaturesScript().parseFeaturesForImportWithData(pdf, std::nullopt);
  ASSERT_TRUE(answer);
  EXPECT_TRUE((*answer)["text"].toString().contains("Sample Supplies Ltd"));
  // The engine made by the last call is released too, so the test leaves none behind on this
  // thread.
  releaseThreadScripts();
  EXPECT_TRUE(log.startingWith("JS Error: ").empty());
}

}  // namespace
}  // namespace qd
