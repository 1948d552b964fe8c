/*
 * Pins down the bytes of the CSV export at two levels. A table of single lines feeds values
 * straight to makeCSVLineOfArray, while the fixture tests write whole files from library documents
 * and read one back, first as raw bytes and then through Python's csv module. Number and date
 * output depends on the default locale, so the tests that compare it install a ScopedLocale before
 * anything is formatted. The fixture's table() expands a short list of column ids into the full
 * column configuration the exporter takes.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>
#include <QUrl>

#include "export/csv_export.h"
#include "export_test_support.h"
#include "platform/kit/atomic_file.h"
#include "platform/kit/decimal.h"

namespace qd::testing {
namespace {

// Sets the process locale for one scope; the CSV numbers follow the user's locale.
class ScopedLocale {
 public:
  // The initializer reads the current default before the body replaces it; the other way round,
  // the destructor would restore the new locale.
  explicit ScopedLocale(const QString& name) : previous_(QLocale()) { QLocale::setDefault(QLocale(name)); }
  ~ScopedLocale() { QLocale::setDefault(previous_); }

 private:
  QLocale previous_;
};

TEST(CsvLine, FieldsAreQuotedJoinedAndEndedAsWritten) {
  struct Case {
    const char* name;
    const char* locale;
    ValueArray values;
    QByteArray bytes;
  };
  // Cells are quoted even when empty, so a null string, a missing value and a null value read the
  // same. Decimals get two places: -1234567.125 becomes -1,234,567.13, the half rounded away from
  // zero. The literals with \x9f are split because the following e would otherwise count as
  // another hex digit.
  const Case cases[] = {
      {"inner quote doubled", "en_US", {Value(QStringLiteral("say \"hi\""))}, "\"say \"\"hi\"\"\"\n"},
      {"empty text and missing", "en_US", {Value(QString()), Value(), Value::null()}, "\"\";\"\";\"\"\n"},
      {"line break kept inside", "en_US", {Value(QStringLiteral("two\nlines")), Value(QStringLiteral("cr\r\nlf"))},
       "\"two\nlines\";\"cr\r\nlf\"\n"},
      {"semicolon inside, no blanks", "en_US", {Value(QStringLiteral("a;b")), Value(QStringLiteral(" c "))},
       "\"a;b\";\" c \"\n"},
      {"en_US decimal", "en_US", {Value(Decimal::parse(u"1234.5"))}, "\"1,234.50\"\n"},
      {"de_DE decimal", "de_DE", {Value(Decimal::parse(u"1234.5"))}, "\"1.234,50\"\n"},
      {"en_US negative", "en_US", {Value(Decimal::parse(u"-1234567.125"))}, "\"-1,234,567.13\"\n"},
      {"de_DE negative", "de_DE", {Value(Decimal::parse(u"-0.5"))}, "\"-0,50\"\n"},
      {"UTF-8 data", "en_US", {Value(QByteArray("Gr\xc3\xbc\xc3\x9f" "e"))}, "\"Gr\xc3\xbc\xc3\x9f" "e\"\n"},
      {"data that is no UTF-8", "en_US", {Value(QByteArray("\xff\xfe"))}, "\"\"\n"},
      {"URL", "en_US", {Value(QUrl(QStringLiteral("https://example.org/a b?x=\"1\"")))},
       "\"https://example.org/a%20b?x=%221%22\"\n"},
      {"Bool and integer", "en_US", {Value(true), Value(int64_t{42})}, "\"1\";\"42\"\n"},
      {"non-ASCII text", "de_DE", {Value(QStringLiteral("Bürobedarf €"))}, "\"B\xc3\xbcrobedarf \xe2\x82\xac\"\n"},
  };
  for (const Case& c : cases) {
    // Lives for one pass of the loop, so a German case can't carry its separators into the next
    // one.
    ScopedLocale locale(QString::fromLatin1(c.locale));
    EXPECT_EQ(makeCSVLineOfArray(c.values), c.bytes) << c.name;
  }
}

class CsvExport : public ExportLibraryTest {
 protected:
  // The catalogue with only the given columns visible, in that order, ahead of the rest.
  TableExport table(const QStringList& visible, bool sign) {
    const ExportLibrary facts = ExportLibrary::of(*library_);
    ValueArray columns;
    ValueArray rest;
    // The requested ids drive the outer loop, which gives the visible columns the caller's order
    // instead of the catalogue's. An id the catalogue lacks adds nothing.
    for (const QString& id : visible)
      for (Value column : exportColumnCatalogue(facts))
        if (column["id"].toString() == id) {
          column.insert("hidden", false);
          columns.push_back(column);
        }
    // The other columns are passed along as hidden instead of being left out, and they keep the
    // catalogue's order.
    for (Value column : exportColumnCatalogue(facts))
      if (!visible.contains(column["id"].toString())) {
        column.insert("hidden", true);
        rest.push_back(column);
      }
    columns.insert(columns.end(), rest.begin(), rest.end());
    return {facts, columns, sign};
  }
};

TEST_F(CsvExport, HeaderAndRowsHaveTheVisibleColumnsSignedAndInTheUsersLocale) {
  ScopedLocale locale(QStringLiteral("de_DE"));
  const ExportDocuments documents{
      addDocument({.title = "Paper; \"A4\"", .date = "2024-03-01", .gross = "1190.00",
                   .taxLines = {{19, "190.00"}}, .category = "Office"}),
      addDocument({.title = "Refund\nMarch", .date = "2024-03-02", .gross = "50.00", .credit = true}),
      addDocument({.title = "Bare"}),
  };
  const QString path = outPath("Ledra.csv");
  ASSERT_FALSE(exportCSVForPositions(documents, path, table({"title", "date", "gross", "tax19", "category"}, true)));
  const std::optional<QByteArray> bytes = readWholeFile(path);
  ASSERT_TRUE(bytes);
  // With signs on, the debit's 1190.00 and its tax of 190.00 turn negative, while the credit of
  // 50.00 stays positive. A value the document lacks still gives a quoted empty cell, so the later
  // cells stay under their headers.
  EXPECT_EQ(*bytes,
            "\"Title\";\"Date\";\"Amount\";\"Tax 19%\";\"Category\"\n"
            "\"Paper; \"\"A4\"\"\";\"01.03.24\";\"-1.190,00\";\"-190,00\";\"Office\"\n"
            "\"Refund\nMarch\";\"02.03.24\";\"50,00\";\"\";\"\"\n"
            "\"Bare\";\"\";\"\";\"\";\"\"\n");
  EXPECT_FALSE(bytes->startsWith("\xef\xbb\xbf"));

  // Unsigned, and read back by Python's csv module: every row as long as the header.
  ASSERT_FALSE(exportCSVForPositions(documents, path, table({"title", "gross", "reference", "provider"}, false)));
  // newline='' leaves the line break inside the quoted title to the csv parser. The file's five
  // physical lines then come back as four rows, the header included.
  const ToolRun rows = runTool(kPython, {"-c", "import csv,sys,json\n"
                                               "rows=list(csv.reader(open(sys.argv[1],newline='',encoding='utf-8'),delimiter=';'))\n"
                                               "print(json.dumps([len(r) for r in rows]), json.dumps(rows[1]))",
                                         path});
  ASSERT_EQ(rows.status, 0) << rows.out.toStdString();
  EXPECT_EQ(rows.out.trimmed(), "[4, 4, 4, 4] [\"Paper; \\\"A4\\\"\", \"1.190,00\", \"\", \"\"]");
}

// A returned value means failure and an empty result means success, which is why the tests above
// assert false and this one expects true.
TEST_F(CsvExport, AFileThatCannotBeCreatedIsAnErrorAndNoFile) {
  const ExportDocuments documents{addDocument({.title = "One"})};
  EXPECT_TRUE(exportCSVForPositions(documents, outPath("missing/Ledra.csv"), table({"title"}, false)));
  EXPECT_FALSE(QFile::exists(outPath("missing/Ledra.csv")));
}

}  // namespace
}  // namespace qd::testing
