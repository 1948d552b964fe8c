/*
 * Exports documents to xlsx files and reads the workbooks back to check cells, formulas, formats,
 * widths and sheet names. The column list decides which cells a row gets and which columns end in
 * a sum, and the grouping decides how the documents are spread over sheets. The export returns an
 * error text or nothing, so a false result means success throughout. Two tests use the Workbook
 * class alone, for the naming of sheets and for what happens when it is destroyed without being
 * closed.
 */
#include <gtest/gtest.h>

#include <QFileInfo>

#include "export/xlsx_export.h"
#include "export_test_support.h"
#include "model/record_lookup.h"
#include "model/schema_classes.h"

namespace qd::testing {
namespace {

using Documents = std::vector<std::shared_ptr<DocumentSchema>>;

// The keys "sum" and "col" are left out when not asked for, so an entry without them is covered as
// well.
Value column(const QString& id, const QString& title, bool hidden, bool sum = false, int col = 0) {
  Value entry{{QStringLiteral("id"), id}, {QStringLiteral("title"), title}, {QStringLiteral("hidden"), hidden}};
  if (sum) entry.insert(QStringLiteral("sum"), true);
  if (col) entry.insert(QStringLiteral("col"), col);
  return entry;
}

// Title (flexible), a hidden reference, gross (summed): gross lands in column B.
ValueArray smallColumns() {
  return {column("title", "Title", false, false, 3), column("reference", "Reference", true),
          column("gross", "Amount", false, true)};
}

const Value& sheetNamed(const Value& book, const QString& title) {
  for (const Value& sheet : book[QStringLiteral("sheets")].toArray())
    if (sheet[QStringLiteral("title")].toString() == title) return sheet;
  // A reference is returned, so the fallback has to outlive the call. ADD_FAILURE records the
  // failure without leaving the function, which ASSERT could not do here.
  static const Value none;
  ADD_FAILURE() << "no sheet " << title.toStdString();
  return none;
}

// Titles come in the order of the workbook, so comparing the list also checks the order of the
// sheets.
QStringList sheetTitles(const Value& book) {
  QStringList titles;
  for (const Value& sheet : book[QStringLiteral("sheets")].toArray()) titles << sheet[QStringLiteral("title")].toString();
  return titles;
}

// The JSON reader keeps number texts as Decimals.
double number(const Value& value) { return value.asDecimal() ? value.asDecimal()->toDouble() : value.toDouble(); }

// Row and column count from 0 and row 0 is the heading, so cell(sheet, 3, 1) is B4 in a
// spreadsheet.
const Value& cell(const Value& sheet, size_t row, size_t col) { return sheet[QStringLiteral("rows")].at(row).at(col); }

class XlsxExport : public ExportLibraryTest {
 protected:
  TableExport table(ValueArray columns = smallColumns()) { return {ExportLibrary::of(*library_), columns, false}; }
};

TEST_F(XlsxExport, OneSheetWithBoldHeaderNumbersAndASumUnderEachSummedColumn) {
  const Documents documents{addDocument({.title = "Fuel", .date = "2024-01-02", .gross = "10.10"}),
                            addDocument({.title = "Food", .date = "2024-01-03", .gross = "0.20"})};
  const QString path = outPath("Books.xlsx");
  ASSERT_FALSE(exportXLSForPositions(documents, path, XlsGrouping::kNone, table()));
  keepArtifact(path);
  const Value book = readWorkbook(path);
  ASSERT_EQ(book[QStringLiteral("sheets")].size(), 1u);
  const Value& sheet = book[QStringLiteral("sheets")].at(0);
  EXPECT_EQ(cell(sheet, 0, 0).toString(), "Title");
  EXPECT_EQ(cell(sheet, 0, 1).toString(), "Amount");  // the hidden column makes no cell
  EXPECT_TRUE(sheet[QStringLiteral("bold")].at(0).at(0).toBool());
  EXPECT_EQ(cell(sheet, 1, 0).toString(), "Fuel");
  EXPECT_DOUBLE_EQ(number(cell(sheet, 1, 1)), 10.10);
  EXPECT_TRUE(cell(sheet, 2, 1).isNumber());
  // Two documents fill rows 2 and 3, and the formula stands right below them in row 4.
  EXPECT_EQ(cell(sheet, 3, 1).toString(), "=SUM($B$2:$B$3)");
  EXPECT_TRUE(sheet[QStringLiteral("bold")].at(3).at(1).toBool());
  EXPECT_EQ(sheet[QStringLiteral("formats")].at(3).at(1).toString(), "#,##0.00");
  // A column that isn't summed has no cell value at all in the sum row.
  EXPECT_TRUE(cell(sheet, 3, 0).isNone());
  // The title, with a "col" of 3, is expected at about three times the width of the amount column.
  EXPECT_NEAR(number(sheet[QStringLiteral("widths")][QStringLiteral("A")]), 36, 1);
  EXPECT_NEAR(number(sheet[QStringLiteral("widths")][QStringLiteral("B")]), 12, 1);
}

TEST_F(XlsxExport, SumsCarryTheirExactTotalForReadersThatDoNotCalculate) {
  Documents documents;
  // Adding 0.10 ten times in binary floating point gives 0.9999999999999999, so the expected 1.0
  // shows that the total was worked out in decimals.
  for (int i = 0; i < 10; ++i) documents.push_back(addDocument({.date = "2024-01-02", .gross = "0.10"}));
  const QString path = outPath("Sums.xlsx");
  ASSERT_FALSE(exportXLSForPositions(documents, path, XlsGrouping::kNone, table()));
  // With data_only, openpyxl returns the value stored beside a formula and does not calculate it.
  // The heading is row 1 and the documents are rows 2 to 11, so the sum is in B12.
  const ToolRun run = runTool(kPython,
                              {QStringLiteral("-c"),
                               QStringLiteral("import openpyxl,sys; ws=openpyxl.load_workbook(sys.argv[1],data_only=True).active; "
                                              "print(float(ws['B12'].value))"),
                               path});
  EXPECT_EQ(run.out.trimmed(), "1.0");
}

TEST_F(XlsxExport, GroupedSheetsHaveTheirOwnRowsAndRanges) {
  // The two travel documents stand apart in the input, so the test also shows that they are
  // gathered on one sheet in their given order.
  const Documents documents{addDocument({.title = "a", .date = "2024-01-01", .gross = "1.00", .category = "travel"}),
                            addDocument({.title = "b", .date = "2024-01-02", .gross = "2.00"}),
                            addDocument({.title = "c", .date = "2024-01-03", .gross = "3.00", .category = "Workshop"}),
                            addDocument({.title = "d", .date = "2024-01-04", .gross = "4.00", .category = "travel"})};
  const QString path = outPath("Grouped.xlsx");
  ASSERT_FALSE(exportXLSForPositions(documents, path, XlsGrouping::kCategory, table()));
  keepArtifact(path);
  const Value book = readWorkbook(path);
  // A plain comparison of character codes would put the capital W of Workshop before travel.
  EXPECT_EQ(sheetTitles(book), (QStringList{"Unassigned", "travel", "Workshop"}));  // ignoring case
  const Value& travel = sheetNamed(book, "travel");
  EXPECT_EQ(cell(travel, 1, 0).toString(), "a");
  EXPECT_EQ(cell(travel, 2, 0).toString(), "d");
  EXPECT_EQ(cell(travel, 3, 1).toString(), "=SUM($B$2:$B$3)");
  // Ranges begin again on each sheet: the single Workshop row gives a range from row 2 to row 2.
  EXPECT_EQ(cell(sheetNamed(book, "Workshop"), 2, 1).toString(), "=SUM($B$2:$B$2)");

  const QString withoutUnassigned = outPath("Assigned.xlsx");
  // Both documents have a category, so no sheet for unassigned ones is made.
  ASSERT_FALSE(exportXLSForPositions({documents[0], documents[2]}, withoutUnassigned, XlsGrouping::kCategory, table()));
  EXPECT_EQ(sheetTitles(readWorkbook(withoutUnassigned)), (QStringList{"travel", "Workshop"}));
}

TEST_F(XlsxExport, AnEmptySheetSumsTheEmptyRange) {
  const QString path = outPath("Empty.xlsx");
  ValueArray columns{column("title", "Title", false), column("reference", "Reference", false),
                     column("gross", "Amount", false, true)};
  ASSERT_FALSE(exportXLSForPositions({}, path, XlsGrouping::kNone, table(columns)));
  const Value book = readWorkbook(path);
  const Value& sheet = book[QStringLiteral("sheets")].at(0);
  // Without documents the last used row is the heading, row 1, so the range runs from 2 to 1 and
  // the formula is in row 2. The reference column is visible here, which moves the amount to
  // column C.
  EXPECT_EQ(cell(sheet, 1, 2).toString(), "=SUM($C$2:$C$1)");
}

TEST_F(XlsxExport, CategoryNamesTheFormatRefusesStillKeepEveryRow) {
  const QString longName = QStringLiteral("A category whose name is far longer than thirty-one");
  // Each name breaks the rules for sheet titles in its own way: too long, with refused characters,
  // with quotes at its ends, or equal to the title used for documents without a category.
  Documents documents{
      addDocument({.title = "long", .date = "2024-01-01", .gross = "1.00", .category = longName}),
      addDocument({.title = "slash", .date = "2024-01-02", .gross = "2.00", .category = "In/Out: [a]?"}),
      addDocument({.title = "quote", .date = "2024-01-03", .gross = "3.00", .category = "'quoted'"}),
      addDocument({.title = "history", .date = "2024-01-04", .gross = "4.00", .category = "Unassigned"}),
      addDocument({.title = "none", .date = "2024-01-05", .gross = "5.00"})};
  // A second category of the same title gets a sheet of its own.
  std::shared_ptr<CategorySchema> twin = insertRecord<CategorySchema>(std::nullopt, QStringLiteral("'quoted'"), *library_->moc());
  documents.push_back(addDocument({.title = "twin", .date = "2024-01-06", .gross = "6.00"}));
  // Linked by uid, because the name would not tell the two categories apart.
  documents.back()->setValue(QStringLiteral("category"), twin->uid());
  const QString path = outPath("Names.xlsx");
  ASSERT_FALSE(exportXLSForPositions(documents, path, XlsGrouping::kCategory, table()));
  const Value book = readWorkbook(path);
  const QStringList titles = sheetTitles(book);
  // Six documents in six different groups, counting the one without a category, so no two groups
  // may share a sheet.
  EXPECT_EQ(titles.size(), 6);
  EXPECT_TRUE(titles.contains("quoted (2)"));
  EXPECT_TRUE(titles.contains("Unassigned"));
  EXPECT_TRUE(titles.contains("Unassigned (2)"));
  // Slash, colon, both brackets and the question mark each become an underscore, while the space
  // stays.
  EXPECT_TRUE(titles.contains("In_Out_ _a__"));
  EXPECT_TRUE(titles.contains("quoted"));
  // The cut falls inside the word "longer" and leaves "A category whose name is far lo".
  EXPECT_TRUE(titles.contains(longName.left(31).trimmed()));
  QStringList written;
  for (const Value& sheet : book[QStringLiteral("sheets")].toArray()) {
    EXPECT_LE(sheet[QStringLiteral("title")].toString().size(), 31);
    // Starts after the heading and stops before the sum row, so just the titles of documents are
    // collected.
    for (size_t row = 1; row + 1 < sheet[QStringLiteral("rows")].size(); ++row) written << cell(sheet, row, 0).toString();
  }
  // Sorted because this test asks whether each row survived, not on which sheet it landed.
  written.sort();
  EXPECT_EQ(written, (QStringList{"history", "long", "none", "quote", "slash", "twin"}));
}

TEST(XlsxSheetNames, DuplicatesInAnyCaseAreNumberedWithinTheLengthLimit) {
  QTemporaryDir dir;
  Workbook workbook(dir.filePath("names.xlsx"));
  EXPECT_EQ(workbook.addSheet("Food"), "Food");
  // Spreadsheet programs compare sheet names without regard to case, so FOOD clashes with Food;
  // the number is added and the spelling kept.
  EXPECT_EQ(workbook.addSheet("FOOD"), "FOOD (2)");
  EXPECT_EQ(workbook.addSheet(QString(40, QLatin1Char('x'))), QString(31, QLatin1Char('x')));
  // The suffix " (2)" takes four characters, so the name is cut to 27 to stay within 31.
  EXPECT_EQ(workbook.addSheet(QString(40, QLatin1Char('x'))), QString(27, QLatin1Char('x')) + " (2)");
  EXPECT_EQ(workbook.addSheet(""), "Sheet");
  // Excel reserves the name History, so it is numbered as if it were already taken, even on its
  // first use.
  EXPECT_EQ(workbook.addSheet("history"), "history (2)");
  EXPECT_TRUE(workbook.close()) << workbook.errorString().toStdString();
}

TEST(XlsxWorkbook, AnUnclosedWorkbookLeavesNoFile) {
  QTemporaryDir dir;
  {
    // The inner block destroys the workbook without a call to close.
    Workbook workbook(dir.filePath("dropped.xlsx"));
    workbook.writeRow({QStringLiteral("text"), 1.5});
  }
  // Hidden files are listed too, so a temporary file whose name begins with a dot would also be
  // found.
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(XlsxExport, TextsOverTheCellLimitAreCutNotLost) {
  // Longer than the 32767 characters that an Excel cell can hold.
  const QString note(40000, QLatin1Char('n'));
  std::shared_ptr<DocumentSchema> document = addDocument({.title = "big", .date = "2024-01-01", .gross = "1.00"});
  document->setValue(QStringLiteral("notes"), note);
  const QString path = outPath("Long.xlsx");
  ASSERT_FALSE(exportXLSForPositions({document}, path, XlsGrouping::kNone,
                          table({column("title", "Title", false), column("note", "Note", false)})));
  const Value book = readWorkbook(path);
  const Value& sheet = book[QStringLiteral("sheets")].at(0);
  // The other cell of the row must be intact, so the long text does not cost the document its row.
  EXPECT_EQ(cell(sheet, 1, 0).toString(), "big");
  EXPECT_EQ(cell(sheet, 1, 1).toString().size(), 32767);
}

TEST_F(XlsxExport, AFailedWriteLeavesNoFile) {
  // The parent folder does not exist, so the file can't be created.
  const QString path = outPath("missing-folder/Books.xlsx");
  const std::optional<QString> failure =
      exportXLSForPositions({addDocument({.date = "2024-01-01", .gross = "1.00"})}, path, XlsGrouping::kNone, table());
  ASSERT_TRUE(failure.has_value());
  EXPECT_FALSE(QFileInfo::exists(path));
  // No partly written file may remain either; the hidden ones have to be asked for explicitly.
  EXPECT_TRUE(QDir(outPath("")).entryList({"*.part"}, QDir::Hidden | QDir::Files).isEmpty());
}

}  // namespace
}  // namespace qd::testing
