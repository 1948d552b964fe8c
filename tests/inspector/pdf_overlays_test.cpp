/*
 * Loads generated invoices into the PDF viewer and checks the buttons laid over the values found
 * on them: their position, colour, tool tip and active state, and when the recognition script
 * runs. show() wires controller, hover object and document together, after which the tests read
 * the controller's overlays directly. Whether an overlay is active depends on the values in the
 * record, so tests fill the record before showing it. Page indices count from 0, while the text on
 * the pages counts from 1.
 */
#include <gtest/gtest.h>

#include "inspector/pdfview/pdf_overlay_hover.h"
#include "inspector/pdfview/vx_pdf_button.h"
#include "inspector/pdfview/vx_pdf_controller.h"
#include "inspector/pdfview/vx_pdf_view.h"
#include "model/tax_details.h"
#include "pdf_library_fixture.h"
#include "pdf_view_support.h"
#include "test_files.h"
#include "platform/kit/dates.h"

#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <set>
#include <thread>

namespace qd {
namespace {

// The tests look these amounts up by value: 119,00 as the gross, 19,00 as the tax, 100,00 as an
// amount matching neither, and 0,00 for the zero cases. Changing a line here changes what they
// find.
QStringList invoicePage(int page) {
  return {QStringLiteral("Harbour Office Supplies Ltd"), QStringLiteral("Rechnung Nr. 4711 Seite %1").arg(page),
          QStringLiteral("Datum: 15.03.2024"),          QStringLiteral("Netto 100,00 EUR"),
          QStringLiteral("MwSt 19% 19,00 EUR"),          QStringLiteral("Rabatt 0,00 EUR"),
          QStringLiteral("Gesamtbetrag 119,00 EUR"),     QStringLiteral("IBAN DE02120300000000202051")};
}

QByteArray invoice(int pages) {
  std::vector<QStringList> all;
  for (int i = 1; i <= pages; ++i) all.push_back(invoicePage(i));
  return test::linesPdf(all);
}

class PdfOverlaysTest : public test::PdfLibraryTest {
 protected:
  // The hover object is connected and given the document before the controller loads it, so both
  // are in place when the overlays are built. A script folder lets a test supply its own
  // recognition results.
  void show(const std::shared_ptr<DocumentSchema>& document, const QString& scriptFolder = {}) {
    controller_ = std::make_unique<VXPDFController>(nullptr, scriptFolder);
    controller_->pdfView()->resize(800, 900);
    controller_->pdfView()->show();
    hover_.setPdfController(controller_.get());
    controller_->setDelegate(&hover_);
    hover_.setDocument(document);
    controller_->setDocument(document);
  }
  // The controller lets go of the record and is destroyed before the base class closes the library
  // the record belongs to. It is null in a test that does not call show().
  void TearDown() override {
    if (controller_) controller_->setDocument(nullptr);
    controller_.reset();
    PdfLibraryTest::TearDown();
  }
  // Many overlays share a page, and the set reduces them to the distinct zero-based page indices.
  std::set<int> overlaidPages() const {
    std::set<int> pages;
    for (VXPDFButton* button : controller_->overlays()) pages.insert(static_cast<int>(button->representedObject()->page));
    return pages;
  }
  // The overlay of the amount, first page.
  VXPDFButton* amount(const QString& shown) const {
    for (VXPDFButton* button : controller_->overlays()) {
      // Dates, IBANs and identifiers fail this cast and are passed over. The amount is compared as
      // text with two decimals and a point, so the page's "119,00" is asked for as "119.00".
      auto* number = dynamic_cast<VXFoundNumber*>(button->representedObject().get());
      if (number && button->representedObject()->page == 0 && number->decimalNumber().toFixed(2) == shown) return button;
    }
    return nullptr;
  }

  // Declared before the controller, which holds a pointer to it as delegate: members are destroyed
  // in reverse order, so the delegate outlives the controller.
  PdfOverlayHover hover_;
  std::unique_ptr<VXPDFController> controller_;
};

TEST_F(PdfOverlaysTest, ValuesOfTheFirstThreePagesGetOverlaysOnTheirWords) {
  show(document(invoice(5)));
  EXPECT_EQ(overlaidPages(), (std::set<int>{0, 1, 2}));
  // Each overlay lies over its word: the gross overlay covers the word "119,00".
  VXPDFView* view = controller_->pdfView();
  VXPDFButton* gross = amount(QStringLiteral("119.00"));
  ASSERT_NE(gross, nullptr);
  const auto& words = view->words(0);
  const auto word = std::find_if(words.begin(), words.end(), [](const PdfWord& w) { return w.text == QLatin1String("119,00"); });
  ASSERT_NE(word, words.end());
  // The word's bounds belong to the page, while the button's geometry is in viewport pixels. The
  // mapping depends on zoom and scroll position, so it is computed again after both have changed.
  const QRectF wordRect = view->viewportRectFromDisplayRect(0, word->displayBounds);
  // Widget geometry is whole pixels and the word's rectangle is not, hence one pixel of slack. A
  // word starting at 100.4 still counts as covered by a button starting at 101.
  EXPECT_TRUE(QRectF(gross->geometry()).adjusted(-1, -1, 1, 1).contains(wordRect));

  // They stay on it when the view zooms and scrolls.
  view->setScaleFactor(view->scaleFactor() * 1.6);
  view->verticalScrollBar()->setValue(40);
  const QRectF moved = view->viewportRectFromDisplayRect(0, word->displayBounds);
  EXPECT_TRUE(QRectF(gross->geometry()).adjusted(-1, -1, 1, 1).contains(moved));

  // One page at a time: turning to page 2 rebuilds the overlays for that page alone.
  view->setDisplayMode(VXPDFView::SinglePage);
  view->goToPage(1);
  EXPECT_EQ(overlaidPages(), (std::set<int>{1}));
}

TEST_F(PdfOverlaysTest, OverlaysOfTheDocumentsValuesAreActive) {
  // Each case fills a fresh record, chooses whether the tax field is the current one, and names
  // the amount whose overlay is then checked.
  struct Case {
    const char* name;
    std::function<void(DocumentSchema&)> values;
    bool taxField;
    QString shown;
    bool active;
    QColor colour;
  };
  // Both zero cases look at the page's 0,00 discount: a gross of zero leaves it inactive, a tax of
  // zero makes it active in the tax colour. A gross of 119.004 still matches, because it rounds to
  // 119.00.
  const Case cases[] = {
      {"gross", [](DocumentSchema& d) { d.setQyGross(Decimal::parse(u"119.00")); }, false, QStringLiteral("119.00"), true, ledraAmountColor()},
      {"gross compared in cents", [](DocumentSchema& d) { d.setQyGross(Decimal::parse(u"119.004")); }, false, QStringLiteral("119.00"), true, ledraAmountColor()},
      {"a gross of 0.00 is none", [](DocumentSchema& d) { d.setQyGross(Decimal(0)); }, false, QStringLiteral("0.00"), false, ledraAmountColor()},
      {"a tax of 0.00 is one", [](DocumentSchema& d) { d.setValue(QStringLiteral("tax"), Decimal(0)); }, false, QStringLiteral("0.00"), true, ledraTaxColor()},
      {"tax", [](DocumentSchema& d) { d.setValue(QStringLiteral("tax"), Decimal::parse(u"19.00")); }, false, QStringLiteral("19.00"), true, ledraTaxColor()},
      {"tax line", [](DocumentSchema& d) { qySetTaxDetailWithPercent(d, 19, Decimal::parse(u"19")); }, false, QStringLiteral("19.00"), true, ledraTaxColor()},
      {"other amount", [](DocumentSchema& d) { d.setQyGross(Decimal::parse(u"119.00")); }, false, QStringLiteral("100.00"), false, ledraAmountColor()},
      {"tax mode colours other amounts", [](DocumentSchema& d) { d.setQyGross(Decimal::parse(u"119.00")); }, true, QStringLiteral("100.00"), false, ledraTaxColor()},
      {"tax mode keeps the gross", [](DocumentSchema& d) { d.setQyGross(Decimal::parse(u"119.00")); }, true, QStringLiteral("119.00"), true, ledraAmountColor()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::shared_ptr<DocumentSchema> shown = document(invoice(1));
    c.values(*shown);
    // Set ahead of show(), so the overlays are built with the path in place. With "tax" the
    // unmatched 100.00 takes the tax colour, with "-" it keeps the amount colour.
    hover_.setCurrentActiveKeyPath(c.taxField ? QStringLiteral("tax") : QStringLiteral("-"));
    show(shown);
    VXPDFButton* button = amount(c.shown);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->isActive(), c.active);
    EXPECT_EQ(button->colour(), c.colour);
    if (c.active) {
      // The tolerance allows for alpha being stored in integer steps: 0.25 in steps of 1/255
      // becomes 64/255, about 0.251.
      EXPECT_NEAR(button->borderColour().alphaF(), 0.75, 0.01);
      EXPECT_NEAR(button->backgroundColour().alphaF(), 0.25, 0.01);
    } else {
      // An inactive overlay has no fill here because the pointer has not been reported inside the
      // view; the screenshot test covers the other state.
      EXPECT_EQ(button->backgroundColour(), QColor(Qt::transparent));
    }
    controller_->setDocument(nullptr);
  }
}

TEST_F(PdfOverlaysTest, DatesIbansAndIdentifiersTellTheirKindAndWhatAClickSets) {
  std::shared_ptr<DocumentSchema> shown = document(invoice(1));
  // This is the page's 15.03.2024, so the date overlay must be active. The record gets no IBAN, so
  // that overlay stays inactive.
  shown->setValue(QStringLiteral("date"), dateFromDays(20240315));
  show(shown);
  // The counts keep the loop from passing without checking anything when a kind is not found at
  // all. Amounts match none of the three casts and are not counted.
  int dates = 0, ibans = 0, identifiers = 0;
  for (VXPDFButton* button : controller_->overlays()) {
    const VXFoundElement* element = button->representedObject().get();
    if (dynamic_cast<const VXFoundDate*>(element)) {
      ++dates;
      EXPECT_TRUE(button->isActive());
      EXPECT_EQ(button->colour(), ledraDateColor());
      EXPECT_TRUE(button->toolTip().startsWith(QStringLiteral("Click to set date '")));
    } else if (dynamic_cast<const VXFoundIBAN*>(element)) {
      ++ibans;
      EXPECT_FALSE(button->isActive());
      EXPECT_EQ(button->colour(), ledraIbanColor());
      EXPECT_EQ(button->toolTip(), QStringLiteral("Click to set IBAN 'DE02120300000000202051'"));
    } else if (dynamic_cast<const VXFoundIdentifier*>(element)) {
      ++identifiers;
      EXPECT_EQ(button->colour(), ledraIdentColor());
      EXPECT_EQ(button->toolTip(), QStringLiteral("Click to set title '%1'").arg(element->string));
    }
  }
  EXPECT_EQ(dates, 1);
  EXPECT_EQ(ibans, 1);
  // Only a lower bound, as the test does not fix how many texts on the page are taken for
  // identifiers.
  EXPECT_GE(identifiers, 1);
}

TEST_F(PdfOverlaysTest, MalformedEntriesAreSkippedOneByOne) {
  QTemporaryDir folder;
  // The first five entries each have one defect: a box without height, an unknown type, a number
  // given as a string, the 30th of February, and no box at all. Only the last two entries are well
  // formed, and a bad one must not take them down with it.
  test::writeScript(folder.path(), QStringLiteral("dump02"), R"js(
    function swiftParseFound(json, config) {
      var box = {x: 56, y: 60, w: 40, h: 14};
      return {success: true, info: {found: [
        {type: "amount", value: 12.5, box: {x: 56, y: 60, w: 40}},
        {type: "total", value: 12.5, box: box},
        {type: "amount", value: "12.50", box: box},
        {type: "day", value: 20240230, box: box},
        {type: "iban", value: "DE02120300000000202051"},
        {type: "iban", value: "DE02120300000000202051", box: box},
        {type: "amount", value: 12.5, box: box}
      ]}};
    }
    function swiftParseFeatures(json, config) { return {success: false}; }
  )js");
  show(document(invoice(1)), folder.path());
  // A vector keeps order and duplicates, so the comparison also shows that the two good entries
  // arrive once each and in script order. The value 12.5 is shown as 12.50.
  std::vector<QString> kinds;
  for (VXPDFButton* button : controller_->overlays()) kinds.push_back(button->toolTip());
  EXPECT_EQ(kinds, (std::vector<QString>{QStringLiteral("Click to set IBAN 'DE02120300000000202051'"),
                                         QStringLiteral("Click to set value '12.50'")}));
}

TEST_F(PdfOverlaysTest, RepaintingNeverCallsTheScript) {
  show(document(invoice(5)));
  // Three pages with overlays, one script call each.
  EXPECT_EQ(controller_->scriptCalls(), 3);
  ASSERT_TRUE(test::waitUntilSharp(*controller_->pdfView()));
  // The baseline is taken once the view is sharp, so work done while the page was still rendering
  // does not count against the repaints.
  const int calls = controller_->scriptCalls();
  // repaint() paints at once, whereas a hundred update() calls could be merged into a single
  // paint.
  for (int i = 0; i < 100; ++i) controller_->pdfView()->viewport()->repaint();
  EXPECT_EQ(controller_->scriptCalls(), calls);
}

TEST_F(PdfOverlaysTest, RenderFromAnotherThreadRebuildsOnTheMainThread) {
  show(document(invoice(1)));
  const int calls = controller_->scriptCalls();
  const size_t overlays = controller_->overlays().size();
  // join() returns after render() has finished on the other thread, but the main thread has not
  // processed events yet, so the script count must be unchanged.
  std::thread([this] { hover_.render(); }).join();
  EXPECT_EQ(controller_->scriptCalls(), calls);  // not there yet: it waits for the main thread
  // Waiting runs the event loop, which lets the pending rebuild happen.
  EXPECT_TRUE(QTest::qWaitFor([&] { return controller_->scriptCalls() > calls; }));
  EXPECT_EQ(controller_->overlays().size(), overlays);  // rebuilt, not added to
}

TEST_F(PdfOverlaysTest, OverlappingOverlaysCountEntriesAndExits) {
  auto a = std::make_shared<VXFoundNumber>(1000000, 2);
  auto b = std::make_shared<VXFoundNumber>(2000000, 2);
  // The pointer enters b before it leaves a, so the count runs 1, 2, 1, 0. Leaving a must not
  // clear the current element, which by then is b. No controller is connected in this test.
  hover_.didMouseEnter(a);
  hover_.didMouseEnter(b);
  hover_.didMouseExit(a);
  EXPECT_EQ(hover_.isPointerInsideOfButton(), 1);
  EXPECT_EQ(hover_.currentElement(), b);
  hover_.didMouseExit(b);
  EXPECT_EQ(hover_.isPointerInsideOfButton(), 0);
  EXPECT_EQ(hover_.currentElement(), nullptr);
}

TEST_F(PdfOverlaysTest, ThePointerIsAHandOverOverlays) {
  show(document(invoice(1)));
  QWidget* viewport = controller_->pdfView()->viewport();
  EXPECT_EQ(viewport->cursor().shape(), Qt::IBeamCursor);
  // Enter and exit are reported to the hover object directly, so the test does not depend on where
  // the real pointer is.
  hover_.didMouseEnter(controller_->overlays().front()->representedObject());
  EXPECT_EQ(viewport->cursor().shape(), Qt::PointingHandCursor);
  hover_.didMouseExit(controller_->overlays().front()->representedObject());
  EXPECT_EQ(viewport->cursor().shape(), Qt::IBeamCursor);
  // Checked after the exit, which shows that the button's own hand cursor does not depend on the
  // hover state.
  EXPECT_EQ(controller_->overlays().front()->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(PdfOverlaysTest, MissingAndBrokenFilesLeaveAnEmptyViewWithAText) {
  std::shared_ptr<DocumentSchema> missing = document(invoice(1));
  // The record is already saved and still refers to the file, so only the file itself is gone when
  // the view loads it.
  QFile::remove(missing->qyAssetFileUrl()->toLocalFile());
  show(missing);
  EXPECT_EQ(controller_->pdfView()->pageCount(), 0);
  EXPECT_EQ(controller_->pdfView()->emptyText(), QStringLiteral("The file of this document is missing."));
  EXPECT_TRUE(controller_->overlays().empty());

  // The same controller takes the second document, so the text must also change from the missing
  // file to the unreadable one.
  controller_->setDocument(document("%PDF-1.7 broken"));
  EXPECT_EQ(controller_->pdfView()->pageCount(), 0);
  EXPECT_EQ(controller_->pdfView()->emptyText(), QStringLiteral("This PDF cannot be read."));
}

TEST_F(PdfOverlaysTest, ScreenshotOfActiveAndFaintOverlays) {
  std::shared_ptr<DocumentSchema> shown = document(invoice(1));
  shown->setQyGross(Decimal::parse(u"119.00"));
  shown->setValue(QStringLiteral("date"), dateFromDays(20240315));
  // Differs from the IBAN printed on the page, so that overlay stays inactive and can be counted
  // as faint.
  shown->setValue(QStringLiteral("iban"), QStringLiteral("DE89370400440532013000"));
  show(shown);
  // With the pointer inside the view, inactive overlays get a faint fill instead of a transparent
  // one. render() is called afterwards so the overlays reflect the new state.
  hover_.setPointerInsideOfPDFView(true);
  hover_.render();
  VXPDFView* view = controller_->pdfView();
  // The picture is taken only once the page is drawn sharply.
  ASSERT_TRUE(test::waitUntilSharp(*view));
  int active = 0, faint = 0;
  for (VXPDFButton* button : controller_->overlays()) {
    if (button->isActive()) ++active;
    else if (button->backgroundColour().alphaF() > 0) ++faint;
  }
  EXPECT_EQ(active, 2);  // gross and date
  EXPECT_GE(faint, 1);   // the IBAN among them
  EXPECT_TRUE(view->grab().save(testing::artifactPath(QStringLiteral("pdf-overlays.png"))));
}

}  // namespace
}  // namespace qd
