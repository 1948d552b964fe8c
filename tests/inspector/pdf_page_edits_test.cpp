/*
 * Drives the PDF edits of the inspector's viewer through its context menu and checks what ends up
 * stored on the document. The fixture ties a document, a controller and a hover helper together in
 * show(), which has to run before the other helpers. runOnPage() then opens the menu over a page
 * and triggers an item by its title, and the checks read the stored bytes back or compare the
 * asset strings. Page edits must leave the file as received alone; removing the whole PDF takes
 * that away too.
 */
#include <gtest/gtest.h>

#include "../pdf/test_pdfs.h"
#include "test_files.h"
#include "inspector/pdfview/pdf_overlay_hover.h"
#include "inspector/pdfview/vx_pdf_button.h"
#include "inspector/pdfview/vx_pdf_controller.h"
#include "inspector/pdfview/vx_pdf_view.h"
#include "pdf_library_fixture.h"
#include "pdf_view_support.h"
#include "platform/pdfkit/pdf_document.h"
#include "platform/pdfkit/pdf_page.h"

#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

namespace qd {
namespace {

// A separator becomes "-", so one list comparison covers the items, their order and their
// grouping. A submenu appears only by its own title.
QStringList titles(const QMenu& menu) {
  QStringList list;
  for (const QAction* action : menu.actions()) list << (action->isSeparator() ? QStringLiteral("-") : action->text());
  return list;
}

// Searches depth first and returns the first match, or null. An action's own title is compared
// before its submenu is entered, so "PDF Document" yields the action that holds the submenu.
QAction* item(QMenu& menu, const QString& title) {
  for (QAction* action : menu.actions()) {
    if (action->text() == title) return action;
    if (action->menu()) {
      if (QAction* inner = item(*action->menu(), title)) return inner;
    }
  }
  return nullptr;
}

class PdfPageEditsTest : public test::PdfLibraryTest {
 protected:
  void show(const QByteArray& pdf) {
    // A test may call show() twice; the old controller gives up its document before it is replaced
    // below.
    if (controller_) controller_->setDocument(nullptr);
    document_ = document(pdf);
    document_->qyAssetOriginalSetWithData(pdf, QStringLiteral("received.pdf"), QStringLiteral("application/pdf"));
    // Empty if no original was stored. The rotation test asserts that it is not, since two empty
    // strings would compare equal.
    original_ = document_->qyAssetOriginal().value_or(QString());
    controller_ = std::make_unique<VXPDFController>();
    controller_->pdfView()->resize(700, 900);
    controller_->pdfView()->show();
    hover_.setPdfController(controller_.get());
    controller_->setDelegate(&hover_);
    hover_.setDocument(document_);
    controller_->setDocument(document_);
  }
  void TearDown() override {
    // The controller lets go of the document and is destroyed before the base fixture tears down.
    if (controller_) controller_->setDocument(nullptr);
    controller_.reset();
    PdfLibraryTest::TearDown();
  }
  VXPDFView& view() const { return *controller_->pdfView(); }
  // Opens the context menu over the page and runs its item.
  void runOnPage(int page, const QString& title) {
    // The point lies just inside the page's displayed top-left corner, whatever the scale or
    // rotation. A failed ASSERT below leaves only this helper; the calling test goes on.
    const QPoint point = view().viewportRectFromDisplayRect(page, QRectF(20, 20, 1, 1)).center().toPoint();
    std::unique_ptr<QMenu> menu = view().menuForEvent(point);
    // Building the menu is expected to make the page under the point the current one.
    ASSERT_EQ(view().currentPageIndex(), page);
    QAction* action = item(*menu, title);
    ASSERT_NE(action, nullptr) << title.toStdString();
    action->trigger();
  }
  QByteArray stored() const { return document_->qyAssetData().value_or(QByteArray()); }
  // The text of each page of the stored file, as pdftotext reads it.
  QStringList pageTexts() const {
    QStringList texts;
    // A page without words gives an empty string instead of being skipped, so the length of the
    // list also checks the number of pages.
    for (const auto& words : test::pdftotextWords(stored())) {
      QStringList line;
      for (const auto& word : words) line << word.text;
      texts << line.join(QLatin1Char(' '));
    }
    return texts;
  }
  void expectChecks() const {
    // Starts at a failing value, so a run that never reports a code fails too. qpdf exits with 3
    // for mere warnings, so these also count as a failure.
    int exitCode = -1;
    test::runOnPdf(stored(), QStringLiteral("qpdf"), {QStringLiteral("--check"), QStringLiteral("{}")}, &exitCode);
    EXPECT_EQ(exitCode, 0);
  }
  void keep(const QString& name) const {
    QFile file(testing::artifactPath(QStringLiteral("pdf-edits/") + name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(stored());
  }

  PdfOverlayHover hover_;
  std::shared_ptr<DocumentSchema> document_;
  QString original_;  // the file as received, which no edit touches
  // Declared after hover_ and so destroyed before it: the delegate outlives the controller that
  // points to it.
  std::unique_ptr<VXPDFController> controller_;
};

QByteArray threePages() {
  return test::textPdf({{QStringLiteral("Page 1")}, {QStringLiteral("Page 2")}, {QStringLiteral("Page 3")}});
}

TEST_F(PdfPageEditsTest, MenuOverAnAmountStartsWithItsValueItems) {
  show(test::textPdf({{QStringLiteral("Gesamtbetrag 119,00 EUR")}}));
  const QStringList selectionAndPdf = {QStringLiteral("Set selection as contact"), QStringLiteral("Set selection as reference"),
                                       QStringLiteral("Set selection as title"), QStringLiteral("Add selection to note"),
                                       QStringLiteral("-"), QStringLiteral("PDF Document"), QStringLiteral("-"),
                                       QStringLiteral("Copy")};
  std::unique_ptr<QMenu> plain = view().menuForEvent(QPoint(100, 100));
  // Only the start of the menu is compared; items that follow "Copy" are free to change.
  EXPECT_EQ(titles(*plain).mid(0, selectionAndPdf.size()), selectionAndPdf);

  // Value items depend on the number under the mouse. The checks further down expect 119 from this
  // one.
  hover_.didMouseEnter(std::make_shared<VXFoundNumber>(119000000, 2));
  std::unique_ptr<QMenu> menu = view().menuForEvent(QPoint(100, 100));
  // The 4 counts the three value items and their separator, which push the plain menu down
  // unchanged.
  EXPECT_EQ(titles(*menu).mid(0, 4 + selectionAndPdf.size()),
            QStringList({QStringLiteral("Set Amount"), QStringLiteral("Set Tax as 7%"), QStringLiteral("Set Tax as 19%"),
                         QStringLiteral("-")}) + selectionAndPdf);
  // Compared in full, unlike the outer menu, so a new entry in this submenu has to be added here.
  EXPECT_EQ(titles(*item(*menu, QStringLiteral("PDF Document"))->menu()),
            QStringList({QStringLiteral("Rotate page to the left"), QStringLiteral("Rotate page to the right"),
                         QStringLiteral("Remove page"), QStringLiteral("-"), QStringLiteral("Append PDF document..."),
                         QStringLiteral("Remove PDF document")}));
  // Nothing is selected, so the selection items are listed but disabled.
  EXPECT_FALSE(item(*menu, QStringLiteral("Set selection as title"))->isEnabled());

  // The tax item of 19 replaces that rate's line and makes the tax the lines' sum.
  item(*menu, QStringLiteral("Set Tax as 19%"))->trigger();
  // The hovered number itself becomes the tax, not 19% of it: 119, not 22.61.
  EXPECT_EQ(document_->decimal(QStringLiteral("tax")), Decimal(119));
  item(*menu, QStringLiteral("Set Amount"))->trigger();
  EXPECT_EQ(document_->qyGross(), Decimal(119));
  // No pending changes means that the triggered items saved the context themselves.
  EXPECT_FALSE(moc().hasChanges());
}

TEST_F(PdfPageEditsTest, RotatingLeftTwiceTurnsThePageHalfWayAndUndoBringsBackTheFile) {
  show(threePages());
  // Each edit is expected to change this string, so comparing it is enough to tell which version
  // of the file is current.
  const QString original = document_->qyAsset().value_or(QString());
  runOnPage(0, QStringLiteral("Rotate page to the left"));
  const QString once = document_->qyAsset().value_or(QString());
  runOnPage(0, QStringLiteral("Rotate page to the left"));
  const QString twice = document_->qyAsset().value_or(QString());
  EXPECT_NE(once, original);
  EXPECT_NE(twice, once);
  std::shared_ptr<PdfDocument> turned = PdfDocument::open(stored());
  ASSERT_NE(turned, nullptr);
  // Two quarter turns to the left from 0 go by way of 270 to 180; the stored value is not
  // negative. The second page shows that only the page under the menu was turned.
  EXPECT_EQ(turned->page(0).rotation(), 180);
  EXPECT_EQ(turned->page(1).rotation(), 0);
  EXPECT_EQ(pageTexts(), QStringList({QStringLiteral("Page 1"), QStringLiteral("Page 2"), QStringLiteral("Page 3")}));
  expectChecks();
  keep(QStringLiteral("rotated-left-twice.pdf"));
  ASSERT_FALSE(original_.isEmpty());
  EXPECT_EQ(document_->qyAssetOriginal().value_or(QString()), original_);
  // The viewer follows the stored file.
  EXPECT_EQ(view().pageTransform(0).displayedSize(), view().pageTransform(1).displayedSize());
  EXPECT_EQ(view().documentData(), stored());

  // Each rotation is an undo step of its own: the first undo returns to the single turn, the
  // second to the file as shown at the start.
  moc().undoManager()->undo();
  EXPECT_EQ(document_->qyAsset().value_or(QString()), once);
  EXPECT_EQ(view().documentData(), stored());
  ASSERT_TRUE(moc().undoManager()->canUndo());  // reloading kept the history
  moc().undoManager()->undo();
  EXPECT_EQ(document_->qyAsset().value_or(QString()), original);
}

TEST_F(PdfPageEditsTest, RemovingAPageNeedsTwoPages) {
  show(test::textPdf({{QStringLiteral("Only page")}}));
  const QString single = document_->qyAsset().value_or(QString());
  runOnPage(0, QStringLiteral("Remove page"));
  // The item exists, as runOnPage() asserts, but triggering it changes nothing. The test does not
  // tell a disabled item from a refusing handler.
  EXPECT_EQ(document_->qyAsset().value_or(QString()), single);

  show(threePages());
  // Page indexes count from 0, so this removes "Page 2".
  runOnPage(1, QStringLiteral("Remove page"));
  EXPECT_EQ(pageTexts(), QStringList({QStringLiteral("Page 1"), QStringLiteral("Page 3")}));
  EXPECT_EQ(view().pageCount(), 2);
  EXPECT_EQ(document_->qyAssetOriginal().value_or(QString()), original_);
  expectChecks();
  keep(QStringLiteral("page-2-removed.pdf"));
}

TEST_F(PdfPageEditsTest, AppendingAPdfAndAnImageAddsTheirPagesAtTheEnd) {
  show(test::textPdf({{QStringLiteral("First page")}}));
  QTemporaryDir files;
  const QString pdf = files.filePath(QStringLiteral("two.pdf"));
  const QString png = files.filePath(QStringLiteral("scan.png"));
  const QString broken = files.filePath(QStringLiteral("broken.pdf"));
  {
    // The scope closes both files, which flushes their bytes before the viewer reads them.
    QFile file(pdf);
    file.open(QIODevice::WriteOnly);
    file.write(test::textPdf({{QStringLiteral("Appended one")}, {QStringLiteral("Appended two")}}));
    QFile bad(broken);
    bad.open(QIODevice::WriteOnly);
    // Has the header of a PDF but no objects, so neither the name nor the first bytes are enough
    // to accept it.
    bad.write("%PDF-1.4 not really");
  }
  QImage image(300, 200, QImage::Format_RGB32);
  image.fill(Qt::white);
  ASSERT_TRUE(image.save(png));

  for (const QString& path : {pdf, png}) {
    runOnPage(0, QStringLiteral("Append PDF document..."));
    ASSERT_NE(view().appendDialog(), nullptr);
    // The dialog must open without blocking; one run by exec() would keep runOnPage() from
    // returning.
    EXPECT_EQ(view().appendDialog()->windowModality(), Qt::WindowModal);
    // Emitting the signal stands in for the user's choice of a file.
    Q_EMIT view().appendDialog()->fileSelected(path);
    view().appendDialog()->close();
  }
  // One page plus two from the PDF plus one from the image makes four; the image page has no text,
  // hence the empty string.
  EXPECT_EQ(pageTexts(), QStringList({QStringLiteral("First page"), QStringLiteral("Appended one"),
                                      QStringLiteral("Appended two"), QString()}));
  expectChecks();
  keep(QStringLiteral("appended.pdf"));
  EXPECT_EQ(document_->qyAssetOriginal().value_or(QString()), original_);

  // A file that is neither says so and stores nothing.
  const QString before = document_->qyAsset().value_or(QString());
  runOnPage(0, QStringLiteral("Append PDF document..."));
  Q_EMIT view().appendDialog()->fileSelected(broken);
  ASSERT_NE(view().alert(), nullptr);
  EXPECT_TRUE(view().alert()->text().contains(QStringLiteral("broken.pdf"))) << view().alert()->text().toStdString();
  EXPECT_EQ(document_->qyAsset().value_or(QString()), before);
}

TEST_F(PdfPageEditsTest, RemovingThePdfDocumentAsksFirst) {
  show(threePages());
  runOnPage(0, QStringLiteral("Remove PDF document"));
  ASSERT_NE(view().alert(), nullptr);
  // The alert is only open so far; nothing may be removed before it is answered.
  EXPECT_TRUE(document_->qyAsset().has_value());
  view().alert()->button(QMessageBox::Cancel)->click();
  EXPECT_TRUE(document_->qyAsset().has_value());

  runOnPage(0, QStringLiteral("Remove PDF document"));
  // The button is found by its text. If none matched, the asset would stay and the check below
  // would fail.
  for (QAbstractButton* button : view().alert()->buttons()) {
    if (button->text() == QStringLiteral("Remove")) button->click();
  }
  EXPECT_FALSE(document_->qyAsset().has_value());
  // Unlike the page edits, this takes the original along.
  EXPECT_FALSE(document_->qyAssetOriginal().has_value());
  EXPECT_EQ(view().pageCount(), 0);
}

TEST_F(PdfPageEditsTest, SelectionGoesIntoTheNotesCollapsedAndTrimmed) {
  show(test::textPdf({{QStringLiteral("B  C")}}));
  document_->setValue(QStringLiteral("notes"), QStringLiteral("A"));
  view().selectWords(0, 0, 0, 1);
  runOnPage(0, QStringLiteral("Add selection to note"));
  // The two spaces collapse to one, and the selection is added straight after "A" with no
  // separator.
  EXPECT_EQ(document_->text(QStringLiteral("notes")), QStringLiteral("AB C"));
}

TEST_F(PdfPageEditsTest, PaymentWithPurposeNeedsBankDataAndASelection) {
  show(test::textPdf({{QStringLiteral("Kundennr 4711")}}));
  // Builds a new menu per call, so it sees the current state. The temporary menu lives until the
  // comparison with null is done.
  const auto offered = [this] {
    return item(*view().menuForEvent(QPoint(100, 100)), QStringLiteral("Payment with purpose")) != nullptr;
  };
  document_->setValue(QStringLiteral("credit"), false);
  document_->setQyGross(Decimal(50));
  EXPECT_FALSE(offered());  // no selection
  view().selectWords(0, 0, 0, 1);
  EXPECT_TRUE(offered());
  // The selection still stands, so the credit flag alone withdraws the item.
  document_->setValue(QStringLiteral("credit"), true);
  EXPECT_FALSE(offered());  // a credit is not paid
}

}  // namespace
}  // namespace qd
