/*
 * Follows the export columns from the catalogue to the table in which the user arranges them. The
 * catalogue is built from a currency and a list of tax rates, a saved configuration is merged into
 * it, and the result decides which values of a document's row become cells. Columns and rows are
 * tied together by the column id alone, so many checks compare lists of ids. The last test drives
 * the configuration view with synthetic drag events and records what its delegate is told.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <QCoreApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>

#include "export/export_columns.h"
#include "export/vx_columns_config_view_controller.h"
#include "export_test_support.h"

namespace qd::testing {
namespace {

// Keeps the order and any repeated ids, so comparing two lists checks the arrangement as well as
// the content.
QStringList ids(const ValueArray& columns) {
  QStringList list;
  for (const Value& column : columns) list << column[QStringLiteral("id")].toString();
  return list;
}

// The result points into the array that was passed in and is valid as long as that array is alive
// and unchanged, so callers keep the array in a variable. An unknown id gives null.
const Value* columnWithId(const ValueArray& columns, const QString& id) {
  for (const Value& column : columns)
    if (column[QStringLiteral("id")].toString() == id) return &column;
  return nullptr;
}

TEST(ExportColumnsCatalogue, WithoutTaxRatesHasTheEighteenFixedColumns) {
  const ValueArray catalogue = exportColumnCatalogue({QStringLiteral("EUR"), {}});
  EXPECT_EQ(ids(catalogue), (QStringList{"reference", "date", "paid", "provider", "category", "tags", "title",
                                         "filename", "note", "currency", "tax", "gross", "taxNorm", "netNorm",
                                         "amount", "exchangeRate", "exchangeRateDate", "credit"}));
  // Hidden columns give no header, so eight of the eighteen appear here. The currency code of the
  // library becomes part of the three amount titles.
  EXPECT_EQ(localizedHeaders(catalogue),
            (QStringList{"Date", "Contact", "Category", "Tags", "Note", "Tax in EUR", "Net in EUR", "Amount in EUR"}));
  EXPECT_TRUE((*columnWithId(catalogue, "note"))[QStringLiteral("wrapped")].toBool());
  EXPECT_EQ((*columnWithId(catalogue, "tags"))[QStringLiteral("col")].toInt(), 3);
  EXPECT_TRUE((*columnWithId(catalogue, "date"))[QStringLiteral("fixed")].toBool());
  EXPECT_EQ((*columnWithId(catalogue, "amount"))[QStringLiteral("align")].toInt(), 1);
  EXPECT_FALSE((*columnWithId(catalogue, "exchangeRate"))[QStringLiteral("sum")].toBool());
}

TEST(ExportColumnsCatalogue, RateKeysUseThePeriodInAnyLocale) {
  // A default-constructed QLocale copies the current default, so this keeps the locale to go back
  // to.
  const QLocale previous;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  const ValueArray catalogue = exportColumnCatalogue({QStringLiteral("EUR"), {5.5, 19}});
  // Restored before the first assertion, because a failing ASSERT leaves the test at once and
  // would pass the German locale on to later tests.
  QLocale::setDefault(previous);
  ASSERT_EQ(catalogue.size(), 20u);
  // The rate columns follow the eighteen fixed ones, hence the indexes 18 and 19. The id is a key
  // that saved configurations refer to, so it must read tax5.5 in any locale, while the title is
  // for display and takes the comma.
  EXPECT_EQ(catalogue[18][QStringLiteral("id")].toString(), "tax5.5");
  EXPECT_TRUE(catalogue[18][QStringLiteral("title")].toString().endsWith(" 5,5%"));  // "Steuer 5,5%"
  EXPECT_EQ(catalogue[19][QStringLiteral("id")].toString(), "tax19");
  EXPECT_TRUE(catalogue[19][QStringLiteral("sum")].toBool());
}

TEST(ExportColumnsMerge, SavedConfigurationsMergeWithTheCatalogue) {
  const ValueArray catalogue = exportColumnCatalogue({QStringLiteral("USD"), {19}});
  struct Case {
    const char* name;
    ValueArray saved;
    QStringList expectedIds;
  };
  // Differs from the catalogue in its title and visibility, and carries a column number, so the
  // checks below can tell which side wins for each key.
  const Value renamedDate{{QStringLiteral("id"), QStringLiteral("date")},
                          {QStringLiteral("title"), QStringLiteral("Day")},
                          {QStringLiteral("hidden"), true},
                          {QStringLiteral("col"), 7}};
  // The catalogue here knows the 19% rate alone, so this id has no counterpart in it.
  const Value staleRate{{QStringLiteral("id"), QStringLiteral("tax16")},
                        {QStringLiteral("title"), QStringLiteral("Tax 16%")},
                        {QStringLiteral("hidden"), false}};
  // The title was saved with EUR while the catalogue is built for USD. It must be kept, since a
  // merge can't tell an old default title from one the user typed.
  const Value amountInEur{{QStringLiteral("id"), QStringLiteral("amount")},
                          {QStringLiteral("title"), QStringLiteral("Amount in EUR")},
                          {QStringLiteral("hidden"), false}};
  // The expected order is the saved entries followed by the catalogue without them, which also
  // shows that a saved column isn't appended a second time.
  QStringList allButDate = ids(catalogue);
  allButDate.removeAll(QStringLiteral("date"));
  QStringList allButAmount = ids(catalogue);
  allButAmount.removeAll(QStringLiteral("amount"));
  const Case cases[] = {
      {"saved entry first, the rest appended", {renamedDate}, QStringList{"date"} + allButDate},
      {"stale id stays in place", {staleRate, renamedDate}, QStringList{"tax16", "date"} + allButDate},
      {"saved title survives a currency change", {amountInEur}, QStringList{"amount"} + allButAmount},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ValueArray merged = mergedExportColumns(catalogue, Value(c.saved));
    EXPECT_EQ(ids(merged), c.expectedIds);
  }
  // Checks the keys of the merged entries, after the loop has covered their order. Title and
  // visibility come from the saved entry, while layout keys such as fixed and sum come from the
  // catalogue.
  const ValueArray merged = mergedExportColumns(catalogue, Value(ValueArray{renamedDate, amountInEur}));
  const Value& date = *columnWithId(merged, "date");
  EXPECT_EQ(date[QStringLiteral("title")].toString(), "Day");
  EXPECT_TRUE(date[QStringLiteral("hidden")].toBool());
  EXPECT_TRUE(date[QStringLiteral("fixed")].toBool());  // layout follows the catalogue
  EXPECT_EQ(date[QStringLiteral("col")].toInt(), 7);     // keys the catalogue lacks stay
  EXPECT_EQ((*columnWithId(merged, "amount"))[QStringLiteral("title")].toString(), "Amount in EUR");
  EXPECT_TRUE((*columnWithId(merged, "amount"))[QStringLiteral("sum")].toBool());
  // A missing key is ruled out first, so the visibility of this unsaved column must really have
  // come with it from the catalogue.
  EXPECT_FALSE((*columnWithId(merged, "paid"))[QStringLiteral("hidden")].isMissing());
  EXPECT_TRUE((*columnWithId(merged, "paid"))[QStringLiteral("hidden")].toBool());  // appended with its visibility
  // A saved value that is no array, or none at all, counts as no configuration and gives the plain
  // catalogue.
  EXPECT_EQ(ids(mergedExportColumns(catalogue, Value(QStringLiteral("no array")))), ids(catalogue));
  EXPECT_EQ(ids(mergedExportColumns(catalogue, std::nullopt)), ids(catalogue));
}

TEST(ExportColumnsRows, AVisibleColumnTheRowLacksGivesAnEmptyCell) {
  // The first and third columns have no hidden key and count as visible. The row lacks the first
  // one and has a value for the second, which is hidden.
  const ValueArray columns{
      Value{{QStringLiteral("id"), QStringLiteral("tax16")}, {QStringLiteral("title"), QStringLiteral("Tax 16%")}},
      Value{{QStringLiteral("id"), QStringLiteral("title")}, {QStringLiteral("title"), QStringLiteral("Title")},
            {QStringLiteral("hidden"), true}},
      Value{{QStringLiteral("id"), QStringLiteral("note")}, {QStringLiteral("title"), QStringLiteral("Note")}}};
  const ValueObject row{{QStringLiteral("title"), QStringLiteral("x")}, {QStringLiteral("note"), QStringLiteral("n")}};
  EXPECT_EQ(localizedHeaders(columns), (QStringList{"Tax 16%", "Note"}));
  // Headers and cells skip the same columns, and a value the row lacks still takes up its place.
  // Dropping it would move "n" under the header "Tax 16%".
  const ValueArray cells = exportRowCells(row, columns);
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_EQ(cells[0].toString(), "");
  EXPECT_EQ(cells[1].toString(), "n");
}

class ExportColumnsValues : public ExportLibraryTest {};

TEST_F(ExportColumnsValues, AmountsFollowTheSignFlagAndTheDirection) {
  struct Case {
    const char* name;
    std::optional<bool> credit;
    bool sign;
    const char* gross;
    const char* tax19;
  };
  // Just an explicit debit with the sign flag on turns negative: 119.00 becomes -119.00 and its
  // tax -19.00. A document without a direction is treated like a credit.
  const Case cases[] = {
      {"debit signed", false, true, "-119.00", "-19.00"},
      {"debit plain", false, false, "119.00", "19.00"},
      {"credit signed", true, true, "119.00", "19.00"},
      {"unset direction signed", std::nullopt, true, "119.00", "19.00"},
  };
  const ExportLibrary facts = ExportLibrary::of(*library_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DocumentFields fields{.date = "2024-03-01", .gross = "119.00", .taxLines = {{19, "19.00"}}, .credit = c.credit};
    const ValueObject row = valuesForDocumentSchema(*addDocument(fields), facts, c.sign);
    EXPECT_EQ(row.at("gross").asDecimal(), Decimal::parse(QString::fromLatin1(c.gross)));
    EXPECT_EQ(row.at("amount").asDecimal(), Decimal::parse(QString::fromLatin1(c.gross)));
    EXPECT_EQ(row.at("tax19").asDecimal(), Decimal::parse(QString::fromLatin1(c.tax19)));
    // at() throws for an absent key, so this shows that a rate without a tax line is present in
    // the row as an empty text.
    EXPECT_EQ(row.at("tax7").toString(), "");
  }
}

TEST_F(ExportColumnsValues, EveryKeyIsPresentAndTyped) {
  std::shared_ptr<DocumentSchema> document =
      addDocument({.title = "Fuel", .reference = "R-1", .date = "2024-03-01", .gross = "50.00", .category = "Car"});
  // The payment date is set on the document directly and must come back in the row as "paid",
  // still typed as a date.
  document->setValue(QStringLiteral("paymentDate"), QDateTime(QDate(2024, 3, 5), QTime(12, 0)));
  const ValueObject row = valuesForDocumentSchema(*document, ExportLibrary::of(*library_), false);
  // Walks the catalogue rather than a fixed list, so a column added there without a value in the
  // row fails here.
  for (const Value& column : exportColumnCatalogue(ExportLibrary::of(*library_)))
    EXPECT_TRUE(row.count(column[QStringLiteral("id")].toString())) << column[QStringLiteral("id")].toString().toStdString();
  EXPECT_EQ(row.at("type").toString(), "row");
  EXPECT_EQ(row.at("reference").toString(), "R-1");
  EXPECT_EQ(row.at("category").toString(), "Car");
  EXPECT_TRUE(row.at("gross").isDecimal());
  EXPECT_TRUE(row.at("paid").isDate());
  EXPECT_EQ(row.at("exchangeRate").toString(), "");  // in the library's currency
  EXPECT_EQ(row.at("provider").toString(), "");
  // The direction is given as display text, not as a flag.
  EXPECT_EQ(row.at("credit").toString(), "Expense");
}

TEST_F(ExportColumnsValues, APlainDocumentHasNoBookingValues) {
  // The tax line is there on purpose: it makes clear that the empty tax19 cell comes from the
  // document flag and not from missing data.
  std::shared_ptr<DocumentSchema> document = addDocument({.date = "2024-03-01", .gross = "119.00", .taxLines = {{19, "19.00"}}});
  document->setQyIsDocument(true);
  document->setValue(QStringLiteral("exchangeRate"), Decimal::parse(u"1.1"));
  const ValueObject row = valuesForDocumentSchema(*document, ExportLibrary::of(*library_), true);
  EXPECT_EQ(row.at("exchangeRate").toString(), "");
  EXPECT_EQ(row.at("exchangeRateDate").toString(), "");
  EXPECT_EQ(row.at("tax19").toString(), "");
  EXPECT_EQ(row.at("tax7").toString(), "");
  EXPECT_EQ(row.at("credit").toString(), "Document");
}

class RecordingDelegate : public VXColumnsConfigDelegate {
 public:
  // Stores the ids at the time of the call, so the tests can check how often the delegate was told
  // and which order it was given.
  void didChangeColConfig(const ValueArray& columns) override { calls.push_back(ids(columns)); }
  std::vector<QStringList> calls;
};

// Drags a row through the table: the view's drag takes the model's data for the row, and
// the drop lands on the viewport at the upper edge of the row it goes before (or below the
// last row), where the view decides it is a drop between rows.
bool dragRow(VXColumnsConfigViewController& controller, int source, int dropRow) {
  QTableView* table = controller.tableView();
  ColumnsConfigModel* model = controller.model();
  // The model hands over a new object that the caller owns. It has to outlive the three events
  // below, which refer to it by pointer.
  std::unique_ptr<QMimeData> data(model->mimeData({model->index(source, 1)}));
  if (!data || !data->hasFormat(kColumnsPasteboardType)) return false;
  // dropRow may equal the row count, meaning below the last row. There is no item at that index,
  // so the last row's rectangle is used and the position is taken from its lower edge.
  const QRect target = table->visualRect(model->index(std::min(dropRow, model->rowCount() - 1), 1));
  // One pixel inside the edge is close enough for the view to take it as a drop between rows; the
  // middle of the row would count as a drop onto it.
  const QPoint position = dropRow < model->rowCount() ? QPoint(target.center().x(), target.top() + 1)
                                                       : QPoint(target.center().x(), target.bottom() - 1);
  // An accepted drop doesn't prove that anything moved, so the order before is kept for
  // comparison. Dropping a row where it already stands therefore returns false.
  const std::vector<Value> before = controller.columns();
  // Enter, move and drop are sent in the order a real drag produces them, all to the viewport,
  // where item views receive their drag events.
  QDragEnterEvent enter(position, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(table->viewport(), &enter);
  QDragMoveEvent move(position, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(table->viewport(), &move);
  QDropEvent drop(QPointF(position), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(table->viewport(), &drop);
  return drop.isAccepted() && controller.columns() != before;
}

class ExportColumnsConfig : public ExportLibraryTest {};

TEST_F(ExportColumnsConfig, DraggingMovesTheEntryAndTellsTheDelegateAfterTheFirstContent) {
  VXColumnsConfigViewController controller;
  RecordingDelegate delegate;
  controller.setDelegate(&delegate);
  // The view is sized and shown before any drag, because the drop positions are computed from the
  // laid-out row rectangles.
  controller.view()->resize(400, 600);
  controller.view()->show();
  // No saved configuration fills the table from the catalogue, and filling it is not reported as a
  // change.
  controller.setColumns(std::nullopt);
  EXPECT_TRUE(delegate.calls.empty());
  ASSERT_EQ(controller.model()->rowCount(), 20);
  EXPECT_EQ(controller.tableView()->model(), controller.model());

  // The drop row counts positions before the move: taking reference from row 0 and dropping it
  // before row 3 leaves it at index 2, behind date and paid.
  ASSERT_TRUE(dragRow(controller, 0, 3));  // the first entry below the third
  EXPECT_EQ(ids(controller.columns()).mid(0, 4), (QStringList{"date", "paid", "reference", "provider"}));
  // The reverse move, upwards, where removing the source doesn't shift the target. It brings back
  // the original order.
  ASSERT_TRUE(dragRow(controller, 2, 0));  // the third to the top
  EXPECT_EQ(ids(controller.columns()).mid(0, 4), (QStringList{"reference", "date", "paid", "provider"}));
  ASSERT_EQ(delegate.calls.size(), 2u);
  EXPECT_EQ(delegate.calls[1], ids(controller.columns()));
  saveScreenshot(controller.view(), "columns-config.png");

  // Dropping onto a row, not between rows, is refused.
  std::unique_ptr<QMimeData> data(controller.model()->mimeData({controller.model()->index(1, 1)}));
  // Qt describes a drop onto an item with row and column -1 and that item as the parent, so this
  // is the call the model has to refuse.
  EXPECT_FALSE(controller.model()->canDropMimeData(data.get(), Qt::CopyAction, -1, -1, controller.model()->index(2, 0)));

  // Checking "hidden" edits the entry in place without telling the delegate.
  ASSERT_TRUE(controller.model()->setData(controller.model()->index(1, 0), Qt::Checked, Qt::CheckStateRole));
  EXPECT_TRUE(controller.columns()[1][QStringLiteral("hidden")].toBool());
  EXPECT_EQ(delegate.calls.size(), 2u);

  // Passes a configuration with the date entry alone. It comes first afterwards, as a saved entry
  // does in a merge.
  controller.setColumns(Value(ValueArray{controller.columns()[1]}));
  EXPECT_EQ(delegate.calls.size(), 2u);  // a new configuration is a first content again
  EXPECT_EQ(ids(controller.columns()).first(), "date");
}

}  // namespace
}  // namespace qd::testing
