/*
 * Tests the whole detail area in a window: PDF viewer, inspector, footer and drop target around
 * one document. Hovering a found value posts a highlight notification, which the inspector's
 * panels turn into a field colour and the fixture collects in posted_. Clicking the value assigns
 * it to the document, to the gross or, in tax mode, to the tax. Some tests call the hover object
 * directly, while the last one finds the values in a generated PDF and moves the mouse over them.
 * Work that ends later, such as layout, search and import, is waited for with a time limit.
 */
#include "inspector_fixture.h"
#include "panel_window.h"
#include "pdf_view_support.h"
#include "test_files.h"

#include "foundation/interface_notifications.h"
#include "import/module/vx_import.h"
#include "inspector/detail/vx_pdf_detail_view_controller.h"
#include "inspector/panels/value_highlight.h"
#include "inspector/panels/vx_info_date.h"
#include "inspector/panels/vx_info_tax_values.h"
#include "inspector/panels/vx_info_view_controller.h"
#include "inspector/panels/vx_view_controllers_listed_view.h"
#include "inspector/pdfview/vx_pdf_button.h"
#include "inspector/pdfview/vx_pdf_controller.h"
#include "inspector/pdfview/vx_pdf_drop_target_view.h"
#include "inspector/pdfview/vx_pdf_view.h"
#include "inspector/fields/vx_date_text_field.h"
#include "model/tax_details.h"
#include "platform/kit/amount_integer.h"
#include "uikit/responder_chain.h"
#include "uikit/vx_split_view.h"
#include "uikit/vx_text_field.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QPushButton>
#include <QFileInfo>
#include <QScrollBar>

namespace qd::testing {
namespace {

// The amounts fit together: 100 net and 19 tax make 119 gross, and 19 / (119 - 19) gives the 19 %
// rate. There is a single date, so the overlay looked up by its type is unambiguous.
const QStringList kInvoice = {
    QStringLiteral("Muster GmbH, Hauptstrasse 1, 10115 Berlin"),
    QStringLiteral("Rechnung Nr. RE-2024-0042"),
    QStringLiteral("Rechnungsdatum: 05.03.2024"),
    QStringLiteral("Beratung 100,00 EUR"),
    QStringLiteral("Netto 100,00 EUR"),
    QStringLiteral("MwSt 19% 19,00 EUR"),
    QStringLiteral("Gesamtbetrag 119,00 EUR"),
    QStringLiteral("IBAN DE89 3704 0044 0532 0130 00"),
};

// Takes the list commands at the end of the responder chain.
class CommandCatcher : public QObject {
  Q_OBJECT

 public:
  QStringList commands;
  // Q_INVOKABLE lets these methods be called by name through the meta-object. As the class is
  // declared in a .cpp file, that needs the moc include at the end.
  Q_INVOKABLE void doConfirm(QObject*) { commands.append(QStringLiteral("doConfirm")); }
  Q_INVOKABLE void doTrash(QObject*) { commands.append(QStringLiteral("doTrash")); }
};

// Dereferences the parsed amount unchecked, so the text must be a valid number. Each call makes a
// new element, so tests that enter and leave an overlay keep the pointer and pass the same one
// twice.
std::shared_ptr<VXFoundNumber> foundAmount(const char* text) {
  return std::make_shared<VXFoundNumber>(*amountIntegerValue(Decimal::parse(QString::fromLatin1(text))), 2);
}

// The detail area in a window, with every highlight it posts kept.
class ClickToAssignDetailTest : public InspectorFixture {
 protected:
  void SetUp() override {
    // Drops go to the library's import.
    VXImport::registerWithLibraries();
    InspectorFixture::SetUp();
    window_ = std::make_unique<PanelWindow>(1100);
    detail_ = std::make_unique<VXPDFDetailViewController>();
    detail_->view()->resize(1100, 800);
    // The window is higher than the detail's 800, which leaves room around the hosted view.
    window_->resize(1100, 860);
    window_->host(detail_->view());
    // Observed before a document is set, so no highlight is missed. The callback uses this
    // fixture, which is why TearDown removes it first.
    highlights_.observe(kShouldUpdateValueHighlightsNotification,
                        [this](const Notification& note) { posted_.push_back(Value(note.userInfo)); });
  }
  void TearDown() override {
    // The order matters: first the observer that writes into posted_, then the detail, then the
    // window hosting its view, and the library of the base fixture last.
    highlights_.removeAll();
    detail_.reset();
    window_.reset();
    InspectorFixture::TearDown();
  }
  // Saved after the PDF is attached, so that a later hasChanges() speaks about the clicks alone.
  std::shared_ptr<DocumentSchema> bookingWithPdf(const QByteArray& pdf, const char* gross = "119") {
    auto document = makeDocument(QStringLiteral("Invoice"));
    document->setValue(QStringLiteral("gross"), Decimal::parse(QString::fromLatin1(gross)));
    document->qyAssetSetWithData(pdf, QStringLiteral("unnamed"), QStringLiteral("application/pdf"));
    moc().save();
    return document;
  }
  // "none" means that nothing was posted yet. A reset is a post without a name, so the two can be
  // told apart.
  QString lastHighlight() const { return posted_.empty() ? QStringLiteral("none") : posted_.back()["name"].toString(); }
  template <class Panel>
  Panel* panel() const {
    // Returns the first panel of the wanted type in the inspector's list, or null if there is
    // none. The panels belong to the list, so the pointer is good only while they stay in it.
    for (const auto& controller : detail_->infoController()->listViewController()->viewControllers())
      if (auto* found = qobject_cast<Panel*>(controller.get())) return found;
    return nullptr;
  }
  void setAlt(bool down) {
    // The key goes to the window before the notification is posted, so whoever reads the modifiers
    // on the notification sees the new state.
    if (down) QTest::keyPress(window_->windowHandle(), Qt::Key_Alt, Qt::AltModifier);
    else QTest::keyRelease(window_->windowHandle(), Qt::Key_Alt, Qt::NoModifier);
    postInterfaceNotification(kShouldUpdateConfirmButtonNotification);
  }

  std::unique_ptr<PanelWindow> window_;
  std::unique_ptr<VXPDFDetailViewController> detail_;
  NotificationObservers highlights_;
  std::vector<Value> posted_;
};

TEST_F(ClickToAssignDetailTest, AltWhileHoveringMovesTheHighlightToTheTaxField) {
  detail_->setDocument(bookingWithPdf(test::linesPdf({kInvoice})));
  DetailOverlayHover& hover = *detail_->overlayHover();
  const auto amount = foundAmount("19.00");
  // The pointer stays on this one element for the whole test. Only the Alt key changes, so the
  // later highlights come from the key and not from a new hover.
  hover.didMouseEnter(amount);
  EXPECT_EQ(lastHighlight(), QStringLiteral("gross"));
  EXPECT_FALSE(posted_.back().contains(QStringLiteral("action")));

  setAlt(true);
  EXPECT_EQ(lastHighlight(), QStringLiteral("tax"));
  // Tax highlights carry an action, "set" here as Shift is not held; the gross highlight above has
  // none.
  EXPECT_EQ(posted_.back()["action"], Value("set"));
  ASSERT_NE(panel<VXInfoTaxValues>(), nullptr);
  // The posted highlight has to arrive at the field: its background differs from the normal one,
  // and returns to it when Alt is released.
  EXPECT_NE(fieldBackground(panel<VXInfoTaxValues>()->textField()), textBackgroundColor());

  setAlt(false);
  EXPECT_EQ(lastHighlight(), QStringLiteral("gross"));
  EXPECT_EQ(fieldBackground(panel<VXInfoTaxValues>()->textField()), textBackgroundColor());
  hover.didMouseExit(amount);
  EXPECT_EQ(lastHighlight(), QString());
}

TEST_F(ClickToAssignDetailTest, OverlappingOverlaysResetOnlyWhenTheHoveredOneIsLeft) {
  detail_->setDocument(bookingWithPdf(test::linesPdf({kInvoice})));
  DetailOverlayHover& hover = *detail_->overlayHover();
  const auto first = foundAmount("100.00");
  const auto second = std::make_shared<VXFoundDate>(QDate(2024, 3, 5).startOfDay());
  hover.didMouseEnter(first);
  // The second overlay is entered before the first is left, as happens when two overlap. That
  // makes two enters and so far no exit.
  hover.didMouseEnter(second);
  EXPECT_EQ(lastHighlight(), QStringLiteral("date"));
  const size_t posts = posted_.size();
  hover.didMouseExit(first);
  // Works as a count: two enters and one exit leave 1. Leaving the first overlay must not clear
  // the element of the second, or the date would lose its highlight with the pointer still on it.
  EXPECT_EQ(hover.isPointerInsideOfButton(), 1);
  EXPECT_EQ(hover.currentElement(), second);
  EXPECT_EQ(posted_.size(), posts) << "leaving the other overlay posts no reset";
  EXPECT_NE(fieldBackground(panel<VXInfoDate>()->dateTextField()), textBackgroundColor());
  hover.didMouseExit(second);
  EXPECT_EQ(hover.isPointerInsideOfButton(), 0);
  EXPECT_EQ(hover.currentElement(), nullptr);
  EXPECT_EQ(lastHighlight(), QString());
  EXPECT_EQ(fieldBackground(panel<VXInfoDate>()->dateTextField()), textBackgroundColor());
}

TEST_F(ClickToAssignDetailTest, ClicksAssignThroughTheHoverAndTheEditedTaxFieldSwitchesToTax) {
  const auto document = bookingWithPdf(test::linesPdf({kInvoice}));
  detail_->setDocument(document);
  DetailOverlayHover& hover = *detail_->overlayHover();
  hover.didClick(foundAmount("119.00"));
  EXPECT_EQ(document->decimal(QStringLiteral("gross")), Decimal::parse(u"119"));

  // Editing the tax field sends amounts to the tax, without Alt.
  VXTextField* taxField = panel<VXInfoTaxValues>()->textField();
  // Focus by mouse is the same as a user's click into the field, and it alone turns on tax mode.
  taxField->setFocus(Qt::MouseFocusReason);
  ASSERT_TRUE(hover.isTaxMode());
  hover.didClick(foundAmount("19.00"));
  // The gross of 119 set by the first click is needed here: 19 / 100 gives the 19 % that names the
  // line.
  EXPECT_EQ(qyTaxDetailsObject(*document), TaxAmountMap({{QStringLiteral("19"), Decimal::parse(u"19")}}));
  EXPECT_EQ(document->decimal(QStringLiteral("tax")), Decimal::parse(u"19"));
  // Tax mode lasts as long as the field is edited, so amounts go to the gross again from here on.
  window_->endEditing();
  EXPECT_FALSE(hover.isTaxMode());

  // The time of 9:30 is dropped, and the start of the day is stored.
  hover.didClick(std::make_shared<VXFoundDate>(QDateTime(QDate(2024, 3, 5), QTime(9, 30))));
  EXPECT_EQ(document->primitiveValue(QStringLiteral("date")), Value(QDate(2024, 3, 5).startOfDay()));
  hover.didClick(std::make_shared<VXFoundIBAN>(QStringLiteral("DE89370400440532013000")));
  EXPECT_EQ(document->primitiveValue(QStringLiteral("iban")), Value("DE89370400440532013000"));
  hover.didClick(std::make_shared<VXFoundIdentifier>(QStringLiteral("RE-2024-0042")));
  EXPECT_EQ(document->title(), QStringLiteral("RE-2024-0042"));
  // None of the clicks above was saved by the test, so each has to save its own change.
  EXPECT_FALSE(moc().hasChanges());
}

TEST_F(ClickToAssignDetailTest, TheSameDocumentKeepsTheScrollAnotherStartsAtTheTop) {
  const QStringList page = {QStringLiteral("Seite")};
  // Several pages, so that both documents are higher than the viewer and can be scrolled.
  const auto document = bookingWithPdf(test::linesPdf({page, page, page, page}));
  const auto other = bookingWithPdf(test::linesPdf({page, page, page}));
  detail_->setDocument(document);
  QScrollBar* scroll = detail_->pdfController()->pdfView()->verticalScrollBar();
  // The scroll range is known only after the pages are laid out, so it is waited for.
  ASSERT_TRUE(QTest::qWaitFor([&] { return scroll->maximum() > 0; }));
  // The middle is neither end, so a jump to the top or to the bottom would show.
  scroll->setValue(scroll->maximum() / 2);
  const int kept = scroll->value();
  ASSERT_GT(kept, 0);
  // Setting the shown document again must not load it afresh, or the reader would lose the place.
  detail_->setDocument(document);
  EXPECT_EQ(scroll->value(), kept);
  detail_->setDocument(other);
  EXPECT_EQ(scroll->value(), scroll->minimum());
}

TEST_F(ClickToAssignDetailTest, TheFooterHidesWhileTheDocumentIsBusy) {
  const auto document = bookingWithPdf(test::linesPdf({kInvoice}));
  detail_->setDocument(document);
  EXPECT_FALSE(detail_->footer()->isHidden());
  // Not saved at first: delivering the change is enough to hide the footer. When busy is cleared,
  // the save does the delivering.
  document->setValue(QStringLiteral("busy"), true);
  moc().processPendingChanges();
  EXPECT_TRUE(detail_->isFooterHidden());
  EXPECT_TRUE(detail_->footer()->isHidden());
  document->setValue(QStringLiteral("busy"), false);
  moc().save();
  EXPECT_FALSE(detail_->footer()->isHidden());

  // Second reason to hide the footer: a collapsed split view. The collapse is checked at once, but
  // the footer is waited for because it may follow later.
  detail_->splitView()->doToggleCollapse(nullptr);
  ASSERT_TRUE(detail_->splitView()->isCollapsed());
  EXPECT_TRUE(QTest::qWaitFor([&] { return detail_->footer()->isHidden(); }));
  detail_->splitView()->doToggleCollapse(nullptr);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !detail_->footer()->isHidden(); }));
}

TEST_F(ClickToAssignDetailTest, FilesDroppedOnTheViewerGoIntoTheShownDocument) {
  const auto document = bookingWithPdf(test::linesPdf({kInvoice}));
  // Remembered before the drop, as a changed asset is the sign that the import has reached this
  // document.
  const std::optional<QString> asset = document->qyAsset();
  detail_->setDocument(document);
  const QString file = dir_.filePath(QStringLiteral("added.pdf"));
  QFile out(file);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(test::linesPdf({{QStringLiteral("Anlage")}}));
  out.close();
  // Sends the enter and the drop straight to the widget, without a real drag, and counts as
  // accepted only if both are. The events merely point to the data, so the caller keeps it alive
  // during the call.
  auto drop = [&](QMimeData& data) {
    const QPoint at = detail_->dropImage()->rect().center();
    QDragEnterEvent enter(at, Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(detail_->dropImage(), &enter);
    QDropEvent dropped(at, Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(detail_->dropImage(), &dropped);
    return enter.isAccepted() && dropped.isAccepted();
  };
  QMimeData text;
  text.setText(QStringLiteral("no file"));
  // Text without a file must be refused, which also shows that the target does not accept just
  // anything.
  EXPECT_FALSE(drop(text));
  QMimeData files;
  files.setUrls({QUrl::fromLocalFile(file)});
  ASSERT_TRUE(drop(files));
  // The drop only queues the file. This starts the import at once, and the wait below gives it up
  // to 30 seconds.
  VXImport::of(*library_)->kickOffImports();
  EXPECT_TRUE(QTest::qWaitFor([&] { return document->qyAsset() != asset; }, 30000)) << "the shown document takes the file";
  // Only the booking exists: the file went into it instead of becoming a document of its own.
  EXPECT_EQ(moc().count(DocumentSchema::fetchRequest(), nullptr), 1) << "no new document";
}

TEST_F(ClickToAssignDetailTest, TheInspectorsButtonsSendTheListCommands) {
  CommandCatcher catcher;
  setApplicationDelegate(&catcher);
  detail_->setDocument(bookingWithPdf(test::linesPdf({kInvoice})));
  detail_->infoController()->confirmButton()->click();
  detail_->infoController()->rejectButton()->click();
  // The catcher is a local object, so it is taken out of the responder chain before it is
  // destroyed.
  setApplicationDelegate(nullptr);
  EXPECT_EQ(catcher.commands, QStringList({"doConfirm", "doTrash"}));
}

// Uses the real path from the PDF text to the highlight: the date is found in the page, gets an
// overlay and is hovered with the mouse. The picture is taken at the end, with the date field
// still highlighted.
TEST_F(ClickToAssignDetailTest, ScreenshotOfABookingWithTheFoundDateHovered) {
  const auto document = bookingWithPdf(test::linesPdf({kInvoice}));
  document->setValue(QStringLiteral("date"), QDate(2024, 3, 5).startOfDay());
  document->setValue(QStringLiteral("notes"), QStringLiteral("Paid by card"));
  moc().save();
  detail_->setDocument(document);
  VXPDFController& pdf = *detail_->pdfController();
  // Looks the button up anew on each call, since the overlays can be replaced and a kept pointer
  // would then dangle. Gives null while no date has been found.
  auto dateOverlay = [&]() -> VXPDFButton* {
    for (VXPDFButton* button : pdf.overlays())
      if (dynamic_cast<const VXFoundDate*>(button->representedObject().get())) return button;
    return nullptr;
  };
  // The search for values runs after the document is set, so the overlay appears only after a
  // while.
  ASSERT_TRUE(QTest::qWaitFor([&] { return dateOverlay() != nullptr; }, 20000));
  // Laid out at the window's size, and painted sharp there.
  QApplication::processEvents();
  ASSERT_TRUE(test::waitUntilSharp(*pdf.pdfView()));
  // Entering the viewer rebuilds the overlays: the date's is looked up afterwards.
  QTest::mouseMove(pdf.pdfView()->viewport(), QPoint(2, 2));
  QApplication::processEvents();
  ASSERT_NE(dateOverlay(), nullptr);
  // Moves to the middle of the button, so that the enter event comes from the mouse and not from a
  // direct call to the hover.
  QTest::mouseMove(dateOverlay(), dateOverlay()->rect().center());
  ASSERT_TRUE(QTest::qWaitFor([&] { return lastHighlight() == QStringLiteral("date"); }));
  // The hover must hold the very element of the overlay, not an equal copy.
  EXPECT_EQ(detail_->overlayHover()->currentElement(), dateOverlay()->representedObject());
  EXPECT_NE(fieldBackground(panel<VXInfoDate>()->dateTextField()), textBackgroundColor());
  const QString path = testing::artifactPath(QStringLiteral("detail.png"));
  ASSERT_TRUE(detail_->view()->grab().save(path));
  EXPECT_TRUE(QFileInfo(path).size() > 0);
}

}  // namespace
}  // namespace qd::testing

#include "detail_test.moc"
