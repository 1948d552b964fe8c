// Bank transactions of MoneyMoney on the clipboard become documents.

#include "pasteboard_fixture.h"

#include "foundation/uid.h"
#include "import/pasteboard/pasteboard_reader.h"
#include "import/pasteboard/pasteboard_types.h"
#include "library/property_list.h"
#include "model/record_lookup.h"

#include <QTimeZone>

namespace qd::test {
namespace {

// A transaction as MoneyMoney describes it. The id is 4711 in all of them, so two results of this
// function count as the same transaction whatever their amounts are.
Value transaction(Value amount, Value category = Value()) {
  Value t{{QStringLiteral("id"), Value(int64_t{4711})},
          {QStringLiteral("purpose"), QStringLiteral("Rent March")},
          {QStringLiteral("name"), QStringLiteral("Landlord Ltd")},
          {QStringLiteral("currency"), QStringLiteral("EUR")},
          {QStringLiteral("accountNumber"), QStringLiteral("DE89370400440532013000")}};
  // Eleven o'clock UTC is still 1 March in local time for offsets from UTC-11 up to just below
  // UTC+13, so the date check in the paste test holds in those zones.
  t.insert(QStringLiteral("bookingDate"), QDateTime(QDate(2024, 3, 1), QTime(11, 0), QTimeZone::utc()));
  // A missing argument leaves the key out altogether, which is how the tests get a transaction
  // without an amount.
  if (!amount.isMissing()) t.insert(QStringLiteral("amount"), amount);
  if (!category.isMissing()) t.insert(QStringLiteral("category"), category);
  return t;
}

TEST(MoneyMoneyTransaction, AmountsAreAbsoluteShortest32BitTexts) {
  struct Case {
    Value amount;
    const char* gross;
    bool credit;
  };
  // The sign moves into isCredit and the text keeps the absolute value; zero is no credit. As a
  // 32-bit float, 1234567.89 becomes 1234567.875, since the neighbours there lie 0.125 apart, and
  // 1234567.9 is the shortest text that still identifies it. Whole amounts keep one decimal, so 12
  // gives "12.0".
  for (const Case& c : {Case{Value(-12.5), "12.5", false}, Case{Value(1234567.89), "1234567.9", true},
                        Case{Value(int64_t{12}), "12.0", true}, Case{Value(0.1), "0.1", true},
                        Case{Value(int64_t{0}), "0.0", false}}) {
    const std::optional<Value> json = moneyMoneyDocumentJSON(transaction(c.amount));
    ASSERT_TRUE(json);
    EXPECT_EQ((*json)[QStringLiteral("amountsOriginal")][QStringLiteral("gross")].toString(), QString::fromLatin1(c.gross));
    EXPECT_EQ((*json)[QStringLiteral("isCredit")], Value(c.credit)) << c.gross;
  }
}

TEST(MoneyMoneyTransaction, TheValuesOfTheTransactionAreCarriedOver) {
  const Value json = *moneyMoneyDocumentJSON(transaction(Value(-3.0), QStringLiteral("A\\B\\C")));
  // The uid is derived from the app's name and the transaction's id, so a repeated import arrives
  // at the same document.
  EXPECT_EQ(json[QStringLiteral("id")].toString(), uidForName(QStringLiteral("MoneyMoney-4711")));
  EXPECT_TRUE(isUid(json[QStringLiteral("id")].toString()));
  // The category is a path with backslashes between its levels, A\B\C here, and only the last
  // level is kept.
  EXPECT_EQ(json[QStringLiteral("category")].toString(), QStringLiteral("C"));
  EXPECT_EQ(json[QStringLiteral("contact")].toString(), QStringLiteral("Landlord Ltd"));
  EXPECT_EQ(json[QStringLiteral("title")].toString(), QStringLiteral("Rent March"));
  // Notes are present as an empty text, not left out.
  EXPECT_EQ(json[QStringLiteral("notes")], Value(QString()));
  EXPECT_EQ(json[QStringLiteral("iban")].toString(), QStringLiteral("DE89370400440532013000"));
  EXPECT_EQ(json[QStringLiteral("tags")].at(0)[QStringLiteral("title")].toString(), QStringLiteral("MoneyMoney"));
}

TEST(MoneyMoneyTransaction, UnusableTransactionsAndCategoriesAreLeftOut) {
  EXPECT_FALSE(moneyMoneyDocumentJSON(transaction(Value())));
  // An amount given as text is refused like a missing one; it is not parsed.
  EXPECT_FALSE(moneyMoneyDocumentJSON(transaction(QStringLiteral("12.50"))));
  EXPECT_FALSE(moneyMoneyDocumentJSON(Value(ValueObject{})));
  // A path of nothing but separators has no last level. The document is still made, only without a
  // category, and the same goes for a category that is a number.
  EXPECT_FALSE(moneyMoneyDocumentJSON(transaction(Value(1.0), QStringLiteral("\\\\")))->contains(QStringLiteral("category")));
  EXPECT_FALSE(moneyMoneyDocumentJSON(transaction(Value(1.0), Value(int64_t{3})))->contains(QStringLiteral("category")));
}

using MoneyMoneyPasteTest = PasteboardTest;

TEST_F(MoneyMoneyPasteTest, PastingTheSameTransactionsTwiceMakesOneDocumentEach) {
  QMimeData data;
  // The second transaction has no amount and must be skipped without stopping the first.
  data.setData(kMoneyMoneyPasteboardType,
               writePropertyList(Value{{QStringLiteral("transactions"),
                                        Value(ValueArray{transaction(Value(-12.5)), transaction(Value())})}}));
  EXPECT_TRUE(readPasteboard(data, library_));
  waitForImports(*import_);
  // The first import has to be finished by now, so that the second paste finds its document in the
  // library.
  EXPECT_TRUE(readPasteboard(data, library_));
  waitForImports(*import_);
  ASSERT_EQ(documents().size(), 1u);
  const auto document = documents().front();
  EXPECT_EQ(document->uid(), uidForName(QStringLiteral("MoneyMoney-4711")));
  EXPECT_EQ(document->decimal(QStringLiteral("gross")), Decimal::fromString(u"12.5"));
  EXPECT_FALSE(document->qyIsCredit());
  ASSERT_TRUE(document->date(QStringLiteral("date")));
  EXPECT_EQ(document->date(QStringLiteral("date"))->toLocalTime().date(), QDate(2024, 3, 1));
  // Each paste selects a tree node once, even when it adds no document.
  EXPECT_EQ(selectedNodes_.size(), 2);
}

TEST_F(MoneyMoneyPasteTest, AnotherShapeIsNotTakenAsTransactions) {
  QMimeData data;
  // The same transaction, but in a bare array instead of under the "transactions" key. The reader
  // must answer false, not true with nothing imported.
  data.setData(kMoneyMoneyPasteboardType, writePropertyList(Value(ValueArray{transaction(Value(1.0))})));
  EXPECT_FALSE(readPasteboard(data, library_));
}

}  // namespace
}  // namespace qd::test
