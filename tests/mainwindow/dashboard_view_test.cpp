/*
 * Runs the dashboard controller over a generated library and checks what its web page ends up
 * showing. The fixture saves its records, shows the view and waits for the first render, so a test
 * starts from a filled page. The tests then compare the two ends of one path: the JSON last handed
 * over, parsed by statistics(), and the page's elements, read through evaluate(). Page and
 * controller answer later, from the event loop, so results are collected by waiting on a signal
 * spy or a callback.
 */
#include "sidebar_test_support.h"

#include "foundation/json.h"
#include "model/record_lookup.h"
#include "model/schema_classes.h"
#include "platform/store/context_operations.h"
#include "window/dashboard/vx_dashboard_view_controller.h"
#include "window/sidebar/sidebar_predicates.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>

namespace qd::testing {
namespace {

// A generated library on the dashboard, the page loaded and showing the figures of every
// live document; one contact's title is markup.
class DashboardViewTest : public SidebarLibraryTest {
 protected:
  // Records are changed and saved before the controller exists, so its first render already
  // includes the markup contact and the foreign currency.
  void SetUp() override {
    SidebarLibraryTest::SetUp();
    generateLibrary(moc(), {.seed = 37, .documents = 400, .contacts = 14, .categories = 12, .tags = 6, .years = 2});
    setShared("sCurrency", Value(QStringLiteral("EUR")));
    library_->finishLoading();
    auto contact = insertRecord<ContactSchema>(std::nullopt, QStringLiteral("<b>x</b>"), moc());
    // The contact needs a document on the credit side, because the markup test looks for its title
    // under #contacts-credit.
    documents().front()->setValue(QStringLiteral("contact"), Value(contact->uid()));
    documents().front()->setValue(QStringLiteral("credit"), Value(true));
    // A foreign tax line for the tax panel.
    documents()[1]->setValue(QStringLiteral("currencyCode"), Value(QStringLiteral("USD")));
    ASSERT_TRUE(qySaveAndHandleError(moc()));
    dashboard_ = std::make_unique<VXDashboardViewController>();
    dashboard_->setSource(DashboardSource{[this] { return documents(); }, [] { return QStringLiteral("All"); }});
    dashboard_->view()->resize(1000, 820);
    dashboard_->view()->show();
    QSignalSpy rendered(dashboard_.get(), &VXDashboardViewController::renderFinished);
    ASSERT_TRUE(waitFor([&] { return !rendered.isEmpty(); }));
    ASSERT_TRUE(rendered.first().first().toBool());
    // The render signal does not prove that the page's script has filled its elements, so the
    // total is polled until it has text.
    ASSERT_TRUE(waitFor([&] { return evaluate("document.getElementById('total-gross').textContent").toString() != ""; }));
  }
  // The controller goes first: its source captures this fixture and fetches through moc().
  void TearDown() override {
    dashboard_.reset();
    SidebarLibraryTest::TearDown();
  }

  std::vector<std::shared_ptr<DocumentSchema>> documents() {
    std::vector<std::shared_ptr<DocumentSchema>> live;
    // No order is asked for, so front() and [1] in the tests are simply the first records the
    // fetch returns.
    for (const RecordPtr& record : qyFetch(moc(), DocumentSchema::kEntityName, livePredicate()).value_or(std::vector<RecordPtr>{}))
      live.push_back(std::static_pointer_cast<DocumentSchema>(record));
    return live;
  }

  // The script's result, once the page has answered.
  QVariant evaluate(const char* script) {
    // A script without a value still sets the optional, to an invalid QVariant, which is why
    // has_value() is tested. A timeout fails the test but returns, so the checks after it still
    // run.
    std::optional<QVariant> result;
    dashboard_->webView()->page()->runJavaScript(QString::fromUtf8(script), [&](const QVariant& value) { result = value; });
    EXPECT_TRUE(waitFor([&] { return result.has_value(); })) << script;
    return result.value_or(QVariant());
  }

  Value statistics() { return parseJSON(dashboard_->prevJSONString()).value_or(Value()); }

  // The render that follows a start: whether it called the page.
  bool nextRender(const std::function<void()>& start) {
    // The spy exists before start() runs, so a signal sent from within start() counts too. The
    // signal's argument is false when the figures were unchanged.
    QSignalSpy rendered(dashboard_.get(), &VXDashboardViewController::renderFinished);
    start();
    EXPECT_TRUE(waitFor([&] { return !rendered.isEmpty(); }));
    return !rendered.isEmpty() && rendered.first().first().toBool();
  }

  // Counts the page's calls from now on.
  void countPageCalls() {
    // Wraps the page's own function, so the page still draws while it is counted. Call this once
    // per page, as a second call would wrap the wrapper.
    evaluate("window.calls = 0; var shown = window.setRepresentedObject;"
             "window.setRepresentedObject = function (s) { window.calls++; shown(s); }; 0");
  }

  static QString artifact(const QString& name) {
    QDir().mkpath(QStringLiteral(QUILLDESK_ARTIFACTS));
    return QDir(QStringLiteral(QUILLDESK_ARTIFACTS)).filePath(name);
  }

  // Grabs the dashboard once the page has drawn its figures (a grab of a page not yet drawn
  // is one plain colour).
  void grabTo(const QString& name) {
    QImage image;
    ASSERT_TRUE(waitFor([&] {
      image = dashboard_->view()->grab().toImage();
      // One pixel that differs from this sample ends the wait. Checking each seventh pixel both
      // ways is enough: at 1000 by 820 that is 143 x 118, about 16,900 pixels in place of 820,000.
      const QRgb corner = image.pixel(image.width() / 2, 60);
      for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
          if (image.pixel(x, y) != corner) return true;
      return false;
    }));
    QTest::qWait(300);  // the chart and lists paint after the first figures
    ASSERT_TRUE(dashboard_->view()->grab().save(artifact(name)));
  }

  std::unique_ptr<VXDashboardViewController> dashboard_;
};

TEST_F(DashboardViewTest, ThePageShowsTheFiguresItWasHanded) {
  const Value shown = statistics();
  EXPECT_EQ(evaluate("document.getElementById('total-gross').textContent").toString(), shown["gross"].toString());
  EXPECT_EQ(evaluate("document.querySelectorAll('#chart .bucket').length").toInt(),
            int(shown["barChart"]["labels"].size()));
  // The generated documents spread over two years, past the 400 days from which buckets are years
  // and no longer months.
  EXPECT_EQ(shown["barChart"]["title"].toString(), QStringLiteral("Years"));
  EXPECT_EQ(evaluate("document.querySelectorAll('#tags .entry').length").toInt(), 6);
}

TEST_F(DashboardViewTest, AContactTitledWithMarkupShowsAsText) {
  // Equality with the raw title proves it was inserted as text; parsed as HTML, the title's text
  // would be just x.
  EXPECT_EQ(evaluate("Array.prototype.some.call(document.querySelectorAll('#contacts-credit .title'),"
                     "function (e) { return e.textContent === '<b>x</b>'; })")
                .toBool(),
            true);
  EXPECT_EQ(evaluate("document.getElementsByTagName('b').length").toInt(), 0);
}

TEST_F(DashboardViewTest, ASecondRenderWithTheSameFiguresMakesNoPageCallAPaletteChangeDoes) {
  countPageCalls();
  EXPECT_FALSE(nextRender([&] { dashboard_->updateValuesInWebView(); }));
  EXPECT_EQ(evaluate("window.calls").toInt(), 0);
  grabTo(QStringLiteral("dashboard.png"));

  QPalette dark = QApplication::palette();
  dark.setColor(QPalette::Window, QColor(30, 30, 30));
  dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
  const QPalette light = QApplication::palette();
  // The figures are the same as before, so the palette alone causes this page call.
  EXPECT_TRUE(nextRender([&] { QApplication::setPalette(dark); }));
  EXPECT_EQ(evaluate("window.calls").toInt(), 1);
  EXPECT_TRUE(evaluate("document.body.classList.contains('dark')").toBool());
  grabTo(QStringLiteral("dashboard-dark.png"));
  // The palette belongs to the application, so the old one must come back or later tests would
  // start dark.
  EXPECT_TRUE(nextRender([&] { QApplication::setPalette(light); }));
  EXPECT_FALSE(evaluate("document.body.classList.contains('dark')").toBool());
}

TEST_F(DashboardViewTest, DataChangesRenderAtTheNextTick) {
  postInterfaceNotification(kShouldUpdateBadgeNotification);
  EXPECT_TRUE(dashboard_->needsUpdate());
  // The amount has to change the totals, or the render would find the same figures and
  // nextRender() would return false.
  documents().front()->setValue(QStringLiteral("gross"), Value(Decimal(1000000)));
  ASSERT_TRUE(qySaveAndHandleError(moc()));
  EXPECT_TRUE(nextRender([&] { postInterfaceNotification(kShouldUpdateDashboardNotification); }));
  EXPECT_FALSE(dashboard_->needsUpdate());
  EXPECT_EQ(evaluate("document.getElementById('total-gross').textContent").toString(), statistics()["gross"].toString());
}

TEST_F(DashboardViewTest, PrintsInTheLightLookAndRestoresTheLook) {
  const QPalette light = QApplication::palette();
  QPalette dark = light;
  dark.setColor(QPalette::Window, QColor(30, 30, 30));
  // Printing starts from the dark look, since otherwise the change to light and back could not be
  // seen.
  ASSERT_TRUE(nextRender([&] { QApplication::setPalette(dark); }));
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  const QString pdf = artifact(QStringLiteral("dashboard.pdf"));
  // A PDF left by an earlier run could let the text check pass on old output.
  QFile::remove(pdf);
  printer.setOutputFileName(pdf);
  QSignalSpy printed(dashboard_.get(), &VXDashboardViewController::printFinished);
  dashboard_->printOn(&printer);
  // The light look while the page prints.
  EXPECT_FALSE(evaluate("document.body.classList.contains('dark')").toBool());
  ASSERT_TRUE(waitFor([&] { return !printed.isEmpty(); }));
  EXPECT_TRUE(printed.first().first().toBool());
  EXPECT_TRUE(evaluate("document.body.classList.contains('dark')").toBool());
  QApplication::setPalette(light);
  EXPECT_EQ(printer.docName(), QStringLiteral("Ledra Dashboard"));
  const QMarginsF margins = printer.pageLayout().margins(QPageLayout::Point);
  // Left, top, right, bottom in points: 56.7 is 20 mm, 28.35 is 10 mm.
  EXPECT_EQ(margins, QMarginsF(56.7, 28.35, 28.35, 28.35));
  QProcess text;
  // Needs pdftotext installed: if it cannot start, waitForFinished() returns false and the test
  // fails.
  text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
  ASSERT_TRUE(text.waitForFinished(30000));
  EXPECT_TRUE(QString::fromUtf8(text.readAllStandardOutput()).contains(statistics()["gross"].toString()));
}

TEST_F(DashboardViewTest, TheContextMenuHasNoReload) {
  QMenu menu;
  QWebEnginePage* page = dashboard_->webView()->page();
  menu.addAction(page->action(QWebEnginePage::Back));
  menu.addAction(page->action(QWebEnginePage::Reload));
  menu.addAction(page->action(QWebEnginePage::SelectAll));
  dashboard_->webView()->removeReload(&menu);
  EXPECT_EQ(menu.actions(), (QList<QAction*>{page->action(QWebEnginePage::Back), page->action(QWebEnginePage::SelectAll)}));
}

TEST_F(DashboardViewTest, DropsPassThroughTheViewToTheWindow) {
  // A child widget that accepts drops would catch them before the window, so the children are
  // checked as well as the view.
  EXPECT_FALSE(dashboard_->webView()->acceptDrops());
  for (QWidget* child : dashboard_->webView()->findChildren<QWidget*>()) EXPECT_FALSE(child->acceptDrops());
}

}  // namespace
}  // namespace qd::testing
