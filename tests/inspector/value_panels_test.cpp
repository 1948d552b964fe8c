/*
 * Drives the inspector's value panels as a user would, and checks what the document then stores,
 * what the controls show and how high the panels are. One test shows the whole inspector and finds
 * its bound controls by panel name and key path; the others host single panels. Edits pass from a
 * control through the end of editing, a click or a popover into the document, and changes made
 * elsewhere come back to the control through the context's reports. That is why some tests flush
 * pending changes or events before they look.
 */
#include "inspector_fixture.h"
#include "panel_window.h"

#include "foundation/interface_notifications.h"
#include "import/transformers/vx_date_transformers.h"
#include "import/transformers/vx_decimal_transformers.h"
#include "inspector/fields/date_popover.h"
#include "inspector/panels/value_highlight.h"
#include "inspector/panels/vx_info_date.h"
#include "inspector/panels/vx_info_in_out_doc.h"
#include "inspector/panels/vx_info_notes.h"
#include "inspector/panels/vx_info_payment.h"
#include "inspector/panels/vx_info_reference.h"
#include "inspector/panels/vx_info_tax_values.h"
#include "inspector/panels/vx_info_view_controller.h"
#include "inspector/panels/vx_view_controllers_listed_view.h"
#include "foundation/tax_rate.h"
#include "model/tax_details.h"
#include "model/tokens/standard_tokens.h"
#include "uikit/localize.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace qd::testing {
namespace {

// Local midnight of the day, the form in which the date panels store a picked day, so that stored
// values can be compared for equality.
QDateTime day(int year, int month, int dayOfMonth) { return QDate(year, month, dayOfMonth).startOfDay(); }

// Covers the two kinds of text control that the bound fields use. Another widget, or null, gives a
// null string.
QString shownText(const QWidget* control) {
  if (const auto* line = qobject_cast<const QLineEdit*>(control)) return line->text();
  if (const auto* editor = qobject_cast<const QPlainTextEdit*>(control)) return editor->toPlainText();
  return QString();
}

// How a control shows a stored value of its kind.
QString displayed(const Value& value) {
  // Uses the transformers for short dates and amounts, so the expected text follows their format
  // and no date or number format is written into the test.
  if (value.isDate()) return VXShortDateTransformer().transformedValue(value).toString();
  if (value.isDecimal()) return VXAmountTransformer().transformedValue(value).toString();
  return value.toString();
}

// One bound control with three values in the order they are used: stored before the document is
// shown, arriving from sync, and typed by the user. They must differ from one another, or a missed
// update would go unnoticed.
struct BoundField {
  const char* panel;
  const char* keyPath;
  Value first;
  Value synced;
  Value typed;  // missing: the control only shows
};

// Offers two ways to show a document: the whole inspector, kept in the fixture and reused, or a
// single panel owned by the test. A single panel is a local variable and so ends before TearDown.
class ValuePanelsTest : public InspectorFixture {
 protected:
  void TearDown() override {
    inspector_.reset();
    InspectorFixture::TearDown();
  }
  // The inspector in a window, showing document.
  void showInInspector(const std::shared_ptr<DocumentSchema>& document) {
    // Built once and then kept, so later calls switch the document in a living inspector instead
    // of starting a fresh one.
    if (!inspector_) {
      inspector_ = std::make_unique<VXInfoViewController>();
      inspector_->view()->resize(330, 600);
      window_.host(inspector_->view());
    }
    inspector_->setDocument(document);
  }
  // Names and controllers are parallel lists, matched by index. A panel of the right name without
  // the binding does not end the search, and null comes back when nothing fits. The cast is
  // unchecked, so the name asked for must belong to a VXInfoPanel.
  QWidget* control(const QString& panelName, const QString& keyPath) const {
    const VXViewControllersListedView& stack = *inspector_->listViewController();
    for (size_t index = 0; index < stack.viewControllers().size(); ++index) {
      if (stack.panelNames()[qsizetype(index)] != panelName) continue;
      auto* panel = static_cast<VXInfoPanel*>(stack.viewControllers()[index].get());
      if (RecordBinding* binding = panel->binding(keyPath)) return binding->control();
    }
    return nullptr;
  }
  // Reports of the document's context that changed key of document.
  int countKeyChanges(const DocumentSchema& document, const QString& key, const std::function<void()>& work) {
    // Watches the context while work runs and counts the reports in which this very document had a
    // previous value recorded for key. Changes to other records or other keys are ignored.
    int count = 0;
    const int id = moc().addChangeObserver([&](const ChangeNotification& report) {
      for (const RecordChange& change : report.updated)
        if (change.record.get() == &document && change.previousValues.count(key)) ++count;
    });
    work();
    // Changes are reported in batches, so those still waiting are delivered before the observer
    // goes. It holds references to locals and must not outlive this call.
    moc().processPendingChanges();
    moc().removeObserver(id);
    return count;
  }
  template <class Panel>
  std::unique_ptr<Panel> showPanel(const std::shared_ptr<DocumentSchema>& document) {
    // The caller owns the panel. Its view is hosted before the document is set, as in the
    // inspector helper above.
    auto panel = std::make_unique<Panel>();
    window_.host(panel->view());
    panel->setDocument(document);
    return panel;
  }

  PanelWindow window_;
  std::unique_ptr<VXInfoViewController> inspector_;
};

TEST_F(ValuePanelsTest, BoundFieldsWriteOnlyWhatTheUserEdits) {
  // The tax row has no typed value because its control only shows the sum, so its pass ends after
  // the sync check.
  const BoundField fields[] = {
      {"VXInfoReference", "representedObject.name", Value("R-1"), Value("R-2"), Value("R-3")},
      {"VXInfoTitle", "representedObject.title", Value("Alpha"), Value("Beta"), Value("Gamma")},
      {"VXInfoDate", "representedObject.date", Value(day(2024, 1, 31)), Value(day(2024, 2, 2)), Value(day(2024, 3, 5))},
      {"VXInfoNotes", "representedObject.notes", Value("one"), Value("two\nlines"), Value("three")},
      {"VXInfoPayment", "representedObject.paymentDate", Value(day(2024, 1, 31)), Value(day(2024, 2, 2)),
       Value(day(2024, 3, 5))},
      {"VXInfoTaxValues", "representedObject.tax", Value(Decimal::parse(u"19")), Value(Decimal::parse(u"7.5")), Value()},
  };
  for (const BoundField& field : fields) {
    SCOPED_TRACE(field.keyPath);
    // The panel's path begins at representedObject; the document itself is read and written by the
    // key derived from it.
    const QString key = RecordBinding::documentKeyPath(QString::fromLatin1(field.keyPath));
    const auto shown = makeDocument(QStringLiteral("Shown"));
    shown->setValue(key, field.first);
    const auto other = makeDocument(QStringLiteral("Other"));
    moc().save();
    // Lets work queued by the save run first, so the file count taken next is a settled starting
    // point.
    QApplication::processEvents();
    const int files = changeRecordFiles();

    // Counts changes to shown even when another document is displayed. A control that wrote its
    // text back while being switched away would be caught this way.
    auto showing = [&](const std::shared_ptr<DocumentSchema>& document) {
      return countKeyChanges(*shown, key, [&] {
        showInInspector(document);
        QApplication::processEvents();
      });
    };
    EXPECT_EQ(showing(shown), 0);
    // Looked up after the first showing, since the inspector and its panels do not exist before
    // that in the first pass.
    QWidget* bound = control(QString::fromLatin1(field.panel), QString::fromLatin1(field.keyPath));
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(shownText(bound), displayed(field.first));
    EXPECT_EQ(showing(other), 0);
    EXPECT_EQ(showing(shown), 0);
    EXPECT_FALSE(moc().hasChanges());
    EXPECT_EQ(changeRecordFiles(), files) << "showing and switching wrote a change record";

    // A change from sync shows at once, inside its report, and is no local change.
    applyFromSync(*shown, key, field.synced);
    // Looked up again so that the check does not depend on the same widget still being in use
    // after the sync.
    bound = control(QString::fromLatin1(field.panel), QString::fromLatin1(field.keyPath));
    EXPECT_EQ(shownText(bound), displayed(field.synced));
    // Runs queued work too, so a delayed write-back of the synced value would show up in the two
    // checks that follow.
    QApplication::processEvents();
    EXPECT_FALSE(moc().hasChanges());
    EXPECT_EQ(changeRecordFiles(), files);

    if (field.typed.isMissing()) continue;
    const int changes = countKeyChanges(*shown, key, [&] {
      // The text is typed in the format the control displays, and leaving the field is what writes
      // it. Both steps lie inside the counted work.
      typeInto(bound, displayed(field.typed));
      window_.endEditing();
    });
    // Exactly one report and, below, one more change record file: the edit is neither lost nor
    // written twice.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(shown->primitiveValue(key), field.typed);
    EXPECT_EQ(changeRecordFiles(), files + 1);
    EXPECT_FALSE(moc().hasChanges()) << "an edit is saved";
  }
}

TEST_F(ValuePanelsTest, AnEmptyDateShowsTodayInThePopoverAndStaysEmpty) {
  const auto document = makeDocument(QStringLiteral("Undated"));
  const auto panel = showPanel<VXInfoDate>(document);
  // The picker falls back to today before the popover is even opened, while the document's date
  // stays missing.
  EXPECT_EQ(panel->popover()->datePicker()->selectedDate(), QDate::currentDate());
  const int files = changeRecordFiles();
  QTest::mouseClick(panel->dateTextField(), Qt::LeftButton);
  EXPECT_TRUE(panel->dateTextField()->hasFocus()) << "the click starts editing too";
  ASSERT_TRUE(QTest::qWaitFor([&] { return panel->popover()->isVisible(); }));
  // Closing without a pick must not write the day that the picker happens to show.
  panel->popover()->hide();
  QApplication::processEvents();
  EXPECT_TRUE(document->primitiveValue(QStringLiteral("date")).isMissing());
  EXPECT_EQ(changeRecordFiles(), files);

  // A picked day is written as its start.
  Q_EMIT panel->popover()->picked(QDate(2024, 5, 17));
  // The signal is emitted directly, which stands for a click in the calendar. The day comes out as
  // a date with time, at local midnight.
  EXPECT_EQ(document->primitiveValue(QStringLiteral("date")), Value(day(2024, 5, 17)));
  panel->setDocument(nullptr);
}

TEST_F(ValuePanelsTest, HighlightsTintTheirOwnFieldAndResetOthers) {
  // Both panels are alive together, so each notification reaches the two of them and each decides
  // by the field's name.
  const auto panel = showPanel<VXInfoDate>(makeDocument(QStringLiteral("Dated")));
  const auto taxPanel = showPanel<VXInfoTaxValues>(makeDocument(QStringLiteral("Taxed")));
  const QColor tint(10, 20, 200, 64);
  const QColor plain = textBackgroundColor();
  auto highlight = [&](const char* name) {
    // The notification carries the field name, the tint and the plain colour; a field that is not
    // named goes back to the plain one.
    postInterfaceNotification(kShouldUpdateValueHighlightsNotification, Value(), nullptr,
                              valueHighlightInfo(QString::fromLatin1(name), tint, plain));
  };
  highlight("date");
  EXPECT_EQ(fieldBackground(panel->dateTextField()), tint);
  EXPECT_EQ(fieldBackground(taxPanel->textField()), plain);
  highlight("tax");
  EXPECT_EQ(fieldBackground(panel->dateTextField()), plain);
  EXPECT_EQ(fieldBackground(taxPanel->textField()), tint);
  // Neither panel shows gross, so the tax field loses the tint it had from the step before. The
  // date field was plain already.
  highlight("gross");
  EXPECT_EQ(fieldBackground(taxPanel->textField()), plain);
  panel->setDocument(nullptr);
}

TEST_F(ValuePanelsTest, PaymentPopoverOpensOnTodayAndOffersTheDocumentDateOnlyWithOne) {
  const auto undated = makeDocument(QStringLiteral("Undated"));
  // A payment date is stored on purpose: the popover still opens on today and not on this day.
  undated->setValue(QStringLiteral("paymentDate"), day(2023, 6, 1));
  moc().save();
  const auto panel = showPanel<VXInfoPayment>(undated);
  QTest::mouseClick(panel->textField(), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return panel->popover()->isVisible(); }));
  EXPECT_EQ(panel->tempDateValue(), QDate::currentDate().startOfDay());
  EXPECT_EQ(panel->popover()->datePicker()->selectedDate(), QDate::currentDate());
  EXPECT_FALSE(panel->documentDateButton()->isEnabled());
  // Called directly, because a disabled button ignores clicks and the method's own check would not
  // be reached.
  panel->doSetDate();
  EXPECT_TRUE(panel->popover()->isVisible()) << "without a date the button does nothing";
  panel->closeDatePopover();

  // A second click while the field is focused does not open it again.
  panel->textField()->setFocus();
  QTest::mouseClick(panel->textField(), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_FALSE(panel->popover()->isVisible());

  const auto dated = makeDocument(QStringLiteral("Dated"));
  dated->setValue(QStringLiteral("date"), day(2024, 2, 29));
  moc().save();
  panel->setDocument(dated);
  // Takes the focus off the field. Without this the next click would count as one into a focused
  // field and open nothing.
  window_.endEditing();
  QTest::mouseClick(panel->textField(), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return panel->popover()->isVisible(); }));
  ASSERT_TRUE(panel->documentDateButton()->isEnabled());
  // Copies the document's date, a leap day here, into the payment date and closes the popover.
  panel->documentDateButton()->click();
  EXPECT_EQ(dated->primitiveValue(QStringLiteral("paymentDate")), Value(day(2024, 2, 29)));
  EXPECT_FALSE(panel->popover()->isVisible());

  // Opened by a direct call, so this step does not depend on whether the field has kept the focus.
  panel->openDatePopover();
  // Found by its object name; findChild gives null when no child has it, so the name must stay in
  // step with the popover.
  panel->popover()->findChild<QPushButton*>(QStringLiteral("todayButton"))->click();
  EXPECT_EQ(dated->primitiveValue(QStringLiteral("paymentDate")), Value(QDate::currentDate().startOfDay()));
  EXPECT_FALSE(panel->popover()->isVisible());
  panel->setDocument(nullptr);
}

TEST_F(ValuePanelsTest, NotesStartAt85AndGrowLineByLine) {
  const auto panel = showPanel<VXInfoNotes>(makeDocument(QStringLiteral("Noted")));
  EXPECT_EQ(panel->view()->height(), 85);
  // The panel is 44 higher than its text: 41 + 44 = 85. The last check of this test applies the
  // same sum to the grown text.
  EXPECT_EQ(panel->textView()->contentHeight(), 41);
  panel->textView()->setFocus();
  int previous = panel->view()->height();
  int grown = 0;
  for (int line = 0; line < 8; ++line) {
    QTest::keyClicks(panel->textView(), QStringLiteral("line %1").arg(line));
    // Return opens the next line, so the eight passes leave nine lines, the last one empty.
    QTest::keyClick(panel->textView(), Qt::Key_Return);
    const int height = panel->view()->height();
    EXPECT_GE(height, previous);
    // Not each pass has to grow the panel, since the first lines fit into the starting height. It
    // must not shrink, though, and at least five of the eight must add to it.
    if (height > previous) ++grown;
    previous = height;
  }
  EXPECT_GE(grown, 5) << "each new line beyond the first few grows the panel";
  EXPECT_EQ(panel->view()->height(), panel->textView()->contentHeight() + 44);
  panel->setDocument(nullptr);
}

TEST_F(ValuePanelsTest, ReferencePlaceholderAnnouncesTheNextReference) {
  settings()->setValue(QStringLiteral("sTemplateReference"), defaultTemplateText(QStringLiteral("sTemplateReference")));
  moc().save();
  const QString next = library_->nextReferenceNumber();
  // With an empty number the placeholder check below would say nothing about the reference.
  ASSERT_FALSE(next.isEmpty());
  const auto panel = showPanel<VXInfoReference>(makeDocument(QStringLiteral("Unconfirmed")));
  EXPECT_EQ(panel->textField()->placeholderText(), next + QStringLiteral(" (will be set on confirm)"));
  // The announced number is a hint only and must not stand in the field as if it were its value.
  EXPECT_TRUE(panel->textField()->text().isEmpty());

  const auto confirmed = makeDocument(QStringLiteral("Confirmed"));
  confirmed->setValue(QStringLiteral("name"), QStringLiteral("2024-0001"));
  moc().save();
  panel->setDocument(confirmed);
  EXPECT_EQ(panel->textField()->text(), QStringLiteral("2024-0001"));
  panel->setDocument(nullptr);
}

class TaxPanelTest : public ValuePanelsTest {
 protected:
  // Passing null leaves the gross missing, which is not the same as a gross of zero.
  std::shared_ptr<DocumentSchema> booking(const char* gross) {
    auto document = makeDocument(QStringLiteral("Taxed"));
    if (gross) document->setValue(QStringLiteral("gross"), Decimal::parse(QString::fromLatin1(gross)));
    moc().save();
    return document;
  }
  // Writes the expected lines as rate and amount. Amounts are compared as decimals, so "3.00" and
  // "3" are equal, while the rate is a text key and has to be spelled as the document spells it.
  static TaxAmountMap lines(std::initializer_list<std::pair<const char*, const char*>> entries) {
    TaxAmountMap map;
    for (const auto& [rate, amount] : entries) map.emplace(QString::fromLatin1(rate), Decimal::parse(QString::fromLatin1(amount)));
    return map;
  }
};

TEST_F(TaxPanelTest, ValuePanelsTaxRowsPerListedRateWithTheirHeight) {
  const auto panel = showPanel<VXInfoTaxValues>(booking("119"));
  // The two rates come from the library's settings, not from the document, which has no tax lines
  // yet.
  ASSERT_EQ(panel->rows().size(), size_t(2));
  EXPECT_EQ(panel->rows()[0].button->text(), QStringLiteral("7\u2009%"));
  EXPECT_EQ(panel->rows()[1].button->text(), QStringLiteral("19\u2009%"));
  // Lets the layout place the rows, since their positions are compared next.
  QApplication::processEvents();
  EXPECT_LT(panel->rows()[0].view->y(), panel->rows()[1].view->y());
  // The rows stand on a fixed 63, so two rows give twice the row height plus 63, and no rows, as
  // below, give 63 alone.
  EXPECT_EQ(panel->view()->height(), 2 * panel->rowHeight() + 63);
  EXPECT_FALSE(panel->sumLabel()->isHidden());
  EXPECT_EQ(panel->rows()[0].currency->text(), QStringLiteral("EUR"));

  settings()->setQyTaxRates({});
  moc().save();
  // Setting a document is the point at which the changed rates are taken up here. With no rates
  // there are no rows, and the sum label is hidden as well.
  panel->setDocument(booking("10"));
  EXPECT_TRUE(panel->rows().empty());
  EXPECT_EQ(panel->view()->height(), 63);
  EXPECT_TRUE(panel->sumLabel()->isHidden());
  panel->setDocument(nullptr);
}

TEST_F(TaxPanelTest, ValuePanelsTaxRowsStopAtAHundredAndTheHeightCountsAll) {
  TaxRateMap rates;
  // Rates from 0.5 to 50.5 in halves, which a double holds exactly, so the 101 keys are all
  // different.
  for (int step = 1; step <= 101; ++step) rates.emplace(qyKeyForTaxRate(step * 0.5), TaxRate{step * 0.5});
  settings()->setQyTaxRates(rates);
  moc().save();
  const auto panel = showPanel<VXInfoTaxValues>(booking("10"));
  EXPECT_EQ(panel->rows().size(), size_t(100));
  // The height is reckoned from the 101 listed rates and not from the 100 rows made, so it is one
  // row height more than the rows need.
  EXPECT_EQ(panel->view()->height(), 101 * panel->rowHeight() + 63);
  panel->setDocument(nullptr);
}

TEST_F(TaxPanelTest, ValuePanelsQuickSetAndTypedRates) {
  const auto document = booking("119");
  setQyTaxDetailsObject(*document, lines({{"7", "3.00"}}));
  moc().save();
  const auto panel = showPanel<VXInfoTaxValues>(document);
  EXPECT_EQ(panel->rows()[0].field->text(), QStringLiteral("3.00"));

  // 19 % of a gross of 119 is 19.00 and the only line.
  panel->rows()[1].button->click();
  // The gross already contains the tax: 119 × 19 / 119 = 19.00, where 19 % on top would be 22.61.
  // The click replaces the whole set, so the 3.00 at 7 % is gone.
  EXPECT_EQ(qyTaxDetailsObject(*document), lines({{"19", "19"}}));
  EXPECT_EQ(document->decimal(QStringLiteral("tax")), Decimal::parse(u"19"));
  EXPECT_TRUE(panel->rows()[0].field->text().isEmpty()) << "the rows follow the document";
  EXPECT_EQ(panel->rows()[1].field->text(), QStringLiteral("19.00"));

  // Typing 7.00 at 7 % keeps the 19 % line: 26.00.
  typeInto(panel->rows()[0].field, QStringLiteral("7.00"));
  window_.endEditing();
  // Typing, unlike the button, changes its own line and leaves the others: 7 + 19 = 26.
  EXPECT_EQ(qyTaxDetailsObject(*document), lines({{"7", "7"}, {"19", "19"}}));
  EXPECT_EQ(document->decimal(QStringLiteral("tax")), Decimal::parse(u"26"));

  // Emptying a row removes its line and lowers the sum.
  typeInto(panel->rows()[1].field, QString());
  window_.endEditing();
  // An emptied row takes its rate out of the map instead of storing a zero, and the sum falls from
  // 26 to 7.
  EXPECT_EQ(qyTaxDetailsObject(*document), lines({{"7", "7"}}));
  EXPECT_EQ(document->decimal(QStringLiteral("tax")), Decimal::parse(u"7"));

  // A row typed in when the panel turns to another document is written to this one.
  typeInto(panel->rows()[1].field, QStringLiteral("1.50"));
  // No endEditing() comes before this on purpose: turning the panel away has to finish the open
  // edit while the old document is still the target.
  panel->setDocument(nullptr);
  EXPECT_EQ(qyTaxDetailsObject(*document), lines({{"7", "7"}, {"19", "1.5"}}));
}

TEST_F(TaxPanelTest, ValuePanelsQuickSetWithoutGrossChangesNothing) {
  const auto document = booking(nullptr);
  setQyTaxDetailsObject(*document, lines({{"7", "3.00"}}));
  // Brings the stored sum in line with the lines before the save, so tax starts at 3 and a later
  // difference can come from the click alone.
  qyTaxUpdateSum(*document);
  moc().save();
  const auto panel = showPanel<VXInfoTaxValues>(document);
  panel->rows()[1].button->click();
  // Without a gross no share can be worked out, so the click leaves the lines as they were and
  // does not clear the 7 % one either.
  EXPECT_EQ(qyTaxDetailsObject(*document), lines({{"7", "3"}}));
  EXPECT_EQ(document->decimal(QStringLiteral("tax")), Decimal::parse(u"3"));
  EXPECT_FALSE(moc().hasChanges());
  panel->setDocument(nullptr);
}

TEST_F(TaxPanelTest, ValuePanelsKeepTheLineOfAnUnlistedRate) {
  const auto document = booking("200");
  setQyTaxDetailsObject(*document, lines({{"16", "5.00"}, {"19", "19.00"}}));
  qyTaxUpdateSum(*document);
  moc().save();
  const auto panel = showPanel<VXInfoTaxValues>(document);
  ASSERT_EQ(panel->rows().size(), size_t(2)) << "no row for 16 %";
  typeInto(panel->rows()[0].field, QStringLiteral("7"));
  window_.endEditing();
  // The edit is merged into the document's own lines rather than rebuilt from the two rows; a
  // rebuild would drop the 5 at 16 %. The sum counts that line as well: 7 + 5 + 19 = 31.
  EXPECT_EQ(qyTaxDetailsObject(*document), lines({{"7", "7"}, {"16", "5"}, {"19", "19"}}));
  EXPECT_EQ(document->decimal(QStringLiteral("tax")), Decimal::parse(u"31"));
  panel->setDocument(nullptr);
}

TEST_F(ValuePanelsTest, InOutSegmentsWriteTheKindAndFollowIt) {
  const auto document = makeDocument(QStringLiteral("Contract"), true);
  document->setValue(QStringLiteral("credit"), true);
  moc().save();
  const auto panel = showPanel<VXInfoInOutDoc>(document);
  EXPECT_EQ(panel->segmentValue(), 2) << "the document type wins over the credit flag";
  EXPECT_EQ(panel->segmented()->selectedSegment(), 2);

  // A segment to click, then the two flags and the selection expected after it.
  struct Choice {
    int segment;
    bool typed;
    bool credit;
    int shown;
  };
  // The clicks build on one another. Segment 0 clears both flags, segment 1 sets credit, and after
  // segment 2 the document type is set with credit still true, the state the test began with.
  for (const Choice& choice : {Choice{0, false, false, 0}, Choice{1, false, true, 1}, Choice{2, true, true, 2}}) {
    SCOPED_TRACE(choice.segment);
    panel->segmented()->segment(choice.segment)->click();
    EXPECT_EQ(document->qyIsDocument(), choice.typed);
    EXPECT_EQ(document->qyIsCredit(), choice.credit);
    EXPECT_EQ(panel->segmented()->selectedSegment(), choice.shown);
    EXPECT_EQ(panel->titleLabel()->text(), panel->segmentTitle());
  }

  // A change made elsewhere moves the selection.
  document->setQyIsCredit(false);
  // Delivers the report that moves the selection without saving; the save comes afterwards.
  moc().processPendingChanges();
  EXPECT_EQ(panel->segmented()->selectedSegment(), 0);
  moc().save();
  panel->setDocument(nullptr);
}

TEST_F(ValuePanelsTest, InOutControlIs30PointsNarrowerInThirds) {
  const auto panel = showPanel<VXInfoInOutDoc>(makeDocument(QStringLiteral("Receipt")));
  // 330 - 30 = 300 gives three segments of 100. At 331 the control is 301 wide, and the odd point
  // is not given to a segment.
  for (const auto& [width, control, segment] : {std::tuple{330, 300, 100}, std::tuple{331, 301, 100}}) {
    // Just the width changes; the height is passed on as it is.
    panel->view()->resize(width, panel->view()->height());
    EXPECT_EQ(panel->segmented()->width(), control) << width;
    for (int index = 0; index < 3; ++index) EXPECT_EQ(panel->segmented()->segment(index)->width(), segment) << width;
    EXPECT_FALSE(panel->segmented()->segment(2)->icon().isNull());
    EXPECT_EQ(panel->segmented()->segment(0)->toolTip(), localize(QStringLiteral("inout.debit")));
  }
  panel->setDocument(nullptr);
}

}  // namespace
}  // namespace qd::testing
