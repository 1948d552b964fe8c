// The in-memory order of stored rows against SQLite's own ORDER BY over the same values:
// storage classes mixed in one column, integers against reals near the limits of a double,
// texts that differ in bytes only or are equal for the locale, blobs, NULLs, both directions
// and two columns.

#include "platform/store/collation.h"
#include "platform/store/stored_row_order.h"

#include <QLocale>
#include <QString>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace qd {
namespace {

using Comparison = SortDescriptor::Comparison;

int collateSensitive(void*, int lengthA, const void* a, int lengthB, const void* b) {
  return localizedCompare(QString::fromUtf8(static_cast<const char*>(a), lengthA),
                          QString::fromUtf8(static_cast<const char*>(b), lengthB), CaseSensitivity::Sensitive);
}

int collateInsensitive(void*, int lengthA, const void* a, int lengthB, const void* b) {
  return localizedCompare(QString::fromUtf8(static_cast<const char*>(a), lengthA),
                          QString::fromUtf8(static_cast<const char*>(b), lengthB), CaseSensitivity::Insensitive);
}

// Two columns of values written as SQL literals, one row each.
struct OrderCase {
  const char* name;
  std::vector<std::pair<const char*, const char*>> rows;
  std::vector<StoredSortColumn> columns;
};

void PrintTo(const OrderCase& order, std::ostream* out) { *out << order.name; }

const char* collationOf(Comparison comparison) {
  switch (comparison) {
    case Comparison::Localized: return "qd_localized";
    case Comparison::LocalizedCaseInsensitive: return "qd_localized_ci";
    default: return "BINARY";
  }
}

class StoredRowOrderTest : public ::testing::TestWithParam<OrderCase> {
 protected:
  // A locale whose order differs from the code points' (Ä before B), read by the collators on
  // their first use.
  static void SetUpTestSuite() { QLocale::setDefault(QLocale(QStringLiteral("de_DE"))); }
  static void TearDownTestSuite() { QLocale::setDefault(QLocale::system()); }
  void SetUp() override {
    ASSERT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
    sqlite3_create_collation(db_, "qd_localized", SQLITE_UTF8, nullptr, collateSensitive);
    sqlite3_create_collation(db_, "qd_localized_ci", SQLITE_UTF8, nullptr, collateInsensitive);
    // No declared types: each value keeps the storage class of its literal.
    exec("CREATE TABLE t (qd_row INTEGER PRIMARY KEY, a, b)");
  }
  void TearDown() override { sqlite3_close(db_); }

  void exec(const std::string& sql) {
    char* message = nullptr;
    ASSERT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << sql << ": " << message;
  }
  std::vector<int64_t> rowsOf(const std::string& sql, std::vector<std::vector<StoredSortValue>>* values) {
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sql;
    std::vector<int64_t> rows;
    while (sqlite3_step(statement) == SQLITE_ROW) {
      rows.push_back(sqlite3_column_int64(statement, 0));
      if (values)
        for (int column = 0; column < 2; ++column)
          (*values)[column].push_back(StoredSortValue::fromColumn(statement, column + 1));
    }
    sqlite3_finalize(statement);
    return rows;
  }

  sqlite3* db_ = nullptr;
};

TEST_P(StoredRowOrderTest, EqualsTheOrderOfSqlite) {
  const OrderCase& order = GetParam();
  // Inserted in reverse so that the row ids do not follow the values.
  int row = static_cast<int>(order.rows.size());
  for (const auto& [a, b] : order.rows)
    exec("INSERT INTO t VALUES (" + std::to_string(row--) + ", " + a + ", " + b + ")");
  std::string terms;
  const char* names[] = {"a", "b"};
  for (size_t c = 0; c < order.columns.size(); ++c)
    terms += std::string(names[c]) + " COLLATE " + collationOf(order.columns[c].comparison) +
             (order.columns[c].ascending ? " ASC, " : " DESC, ");
  const std::vector<int64_t> expected = rowsOf("SELECT qd_row FROM t ORDER BY " + terms + "qd_row ASC", nullptr);
  std::vector<std::vector<StoredSortValue>> values(2);
  const std::vector<int64_t> rows = rowsOf("SELECT qd_row, a, b FROM t", &values);
  values.resize(order.columns.size());
  EXPECT_EQ(orderStoredRows(rows, values, order.columns), expected);
}

const StoredSortColumn kAscending{Comparison::Plain, true};
const StoredSortColumn kDescending{Comparison::Plain, false};
const StoredSortColumn kLocalized{Comparison::Localized, true};
const StoredSortColumn kLocalizedDescending{Comparison::Localized, false};
const StoredSortColumn kCaseless{Comparison::LocalizedCaseInsensitive, true};

// Values of every storage class, some equal, some equal only as numbers.
const std::vector<std::pair<const char*, const char*>> kMixed = {
    {"NULL", "1"},      {"3", "2"},          {"2.5", "1"},     {"'10'", "2"},      {"'9'", "1"},
    {"x'00ff'", "2"},   {"x'00'", "1"},      {"3", "1"},       {"3.0", "2"},       {"-1", "1"},
    {"NULL", "2"},      {"''", "1"},         {"'a'", "2"},     {"x''", "1"},       {"-0.5", "2"}};

// Integers next to doubles that cannot hold them exactly.
const std::vector<std::pair<const char*, const char*>> kLimits = {
    {"9007199254740993", "0"}, {"9007199254740992.0", "0"}, {"9007199254740992", "0"},
    {"9223372036854775807", "0"}, {"9.3e18", "0"}, {"-9223372036854775808", "0"}, {"-9.3e18", "0"},
    {"0", "0"}, {"0.0", "0"}, {"-0.0", "0"}, {"1e308", "0"}, {"-1e308", "0"}};

// Texts: bytes against the locale, case, accents, the same letter composed and decomposed.
const std::vector<std::pair<const char*, const char*>> kTexts = {
    {"'Berg'", "1"},  {"'berg'", "2"}, {"'Ähre'", "1"}, {"'Zander'", "2"}, {"'zander'", "1"},
    {"'Ähre'", "2"},  {"'A'", "1"},    {"'a'", "2"},    {"'Ab'", "1"},     {"'ab'", "2"},
    {"'Über'", "1"},  {"'Ueber'", "2"}, {"'U' || char(776) || 'ber'", "1"}, {"NULL", "2"}, {"''", "1"},
    {"'10'", "2"},    {"'9'", "1"},     {"'ß'", "2"},   {"'ss'", "1"},     {"'Berg'", "2"}};

INSTANTIATE_TEST_SUITE_P(
    Cases, StoredRowOrderTest,
    ::testing::Values(OrderCase{"MixedAscending", kMixed, {kAscending}},
                      OrderCase{"MixedDescending", kMixed, {kDescending}},
                      OrderCase{"MixedLocalized", kMixed, {kLocalized}},
                      OrderCase{"MixedThenSecond", kMixed, {kAscending, kDescending}},
                      OrderCase{"Limits", kLimits, {kAscending}},
                      OrderCase{"LimitsDescending", kLimits, {kDescending}},
                      OrderCase{"TextsByBytes", kTexts, {kAscending}},
                      OrderCase{"TextsLocalized", kTexts, {kLocalized}},
                      OrderCase{"TextsLocalizedDescending", kTexts, {kLocalizedDescending}},
                      OrderCase{"TextsCaseless", kTexts, {kCaseless}},
                      OrderCase{"TextsCaselessThenSecond", kTexts, {kCaseless, kDescending}},
                      OrderCase{"SecondBeforeTexts", kTexts, {kAscending, kLocalized}},
                      OrderCase{"Empty", {}, {kAscending}}),
    [](const ::testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

TEST(StoredRowOrder, WithoutColumnsRowsAscend) {
  const std::vector<int64_t> rows{5, 2, 9, 1};
  EXPECT_EQ(orderStoredRows(rows, {}, {}), (std::vector<int64_t>{1, 2, 5, 9}));
}

}  // namespace
}  // namespace qd
