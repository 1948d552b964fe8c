/*
 * Tests the base element and its date and number kinds: which typed value they hand out and what
 * survives a trip through an archive. Amounts go in as the integer that amountIntegerValue makes
 * and come back out as decimals. For the archive, fillBase sets the common fields, encodeWithCoder
 * writes them to a ValueObject, a constructor reads that object back, and expectBase compares.
 */
#include "import/parsers/vx_found_element.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/kit/amount_integer.h"

namespace qd {
namespace {

TEST(VXFoundElement, ValueIsTheTypedValueOfTheKind) {
  const QDateTime date(QDate(2024, 3, 5), QTime(0, 0));
  const Decimal amount = Decimal::parse(u"12.34");
  // The elements are held through base pointers, so value() has to pick the kind at run time; a
  // vector of plain VXFoundElement would slice off the date and the amount.
  std::vector<std::unique_ptr<VXFoundElement>> elements;
  elements.push_back(std::make_unique<VXFoundElement>(QStringLiteral("DE89370400440532013000")));
  elements.push_back(std::make_unique<VXFoundDate>(date));
  elements.push_back(std::make_unique<VXFoundNumber>(*amountIntegerValue(amount), 2));
  EXPECT_TRUE(elements[0]->value().isMissing());
  EXPECT_EQ(elements[1]->value(), Value(date));
  EXPECT_EQ(elements[2]->value(), Value(amount));
}

TEST(VXFoundNumber, AmountComesBackUnchanged) {
  // The amounts have none to six decimals while the second argument stays 2, so decimalPlaces must
  // neither round the amount nor shape its description.
  for (const char* text : {"12.34", "-0.01", "0", "1234567.891234", "9000000000000"}) {
    const Decimal amount = Decimal::parse(QString::fromLatin1(text));
    const VXFoundNumber number(*amountIntegerValue(amount), 2);
    EXPECT_EQ(number.decimalNumber(), amount) << text;
    EXPECT_EQ(number.description(), amount.toString()) << text;
    EXPECT_EQ(number.decimalPlaces, 2u);
  }
  EXPECT_EQ(VXFoundNumber().decimalNumber(), Decimal(0));
  EXPECT_EQ(VXFoundNumber().integerValue(), 0);
}

// An empty result means the amount can't be carried exactly: seven decimals are too fine, and
// 10000000000000 is too large although 9000000000000 above still fits. Callers must test the
// result before dereferencing it.
TEST(VXFoundNumber, AmountsThatWouldChangeHaveNoAmountInteger) {
  EXPECT_FALSE(amountIntegerValue(Decimal::parse(u"0.0000001")));
  EXPECT_FALSE(amountIntegerValue(Decimal::parse(u"10000000000000")));
  EXPECT_FALSE(amountIntegerValue(Decimal::nan()));
}

TEST(VXFoundElement, StringIsACopy) {
  QString text = QStringLiteral("RE-2024-001");
  const VXFoundElement element(text);
  text[0] = QLatin1Char('X');
  EXPECT_EQ(element.string, QStringLiteral("RE-2024-001"));
}

// Values such as page 3 differ from what an empty archive yields, so a field lost on the way shows
// up.
void fillBase(VXFoundElement& element) {
  element.page = 3;
  element.string = QStringLiteral("24.12.2023");
  element.key = QStringLiteral("date");
  element.userInfo = Value{{QStringLiteral("score"), 7}};
  element.bbox = QRectF(10.5, 20, 30, 8.25);
  element.pageBox = QRectF(0, 0, 595, 842);
  element.debugInfo[QStringLiteral("source")] = QStringLiteral("script");
}

// debugInfo is left out because the kinds differ: the plain element drops it, the number keeps it.
void expectBase(const VXFoundElement& restored) {
  EXPECT_EQ(restored.page, 3);
  EXPECT_EQ(restored.string, QStringLiteral("24.12.2023"));
  EXPECT_EQ(restored.key, QStringLiteral("date"));
  EXPECT_EQ(restored.userInfo, (Value{{QStringLiteral("score"), 7}}));
  EXPECT_EQ(restored.bbox, QRectF(10.5, 20, 30, 8.25));
  EXPECT_EQ(restored.pageBox, QRectF(0, 0, 595, 842));
}

TEST(VXFoundElement, ArchiveKeepsTheFieldsOfEachKind) {
  VXFoundElement element;
  fillBase(element);
  ValueObject archive;
  element.encodeWithCoder(archive);
  const VXFoundElement restoredElement(archive);
  expectBase(restoredElement);
  EXPECT_TRUE(restoredElement.debugInfo.empty());

  VXFoundDate date(QDateTime(QDate(2023, 12, 24), QTime(0, 0)));
  fillBase(date);
  date.dateString = QStringLiteral("24. Dez. 2023");
  // Emptied so that entries of the previous element can't stand in for ones this kind fails to
  // write.
  archive.clear();
  date.encodeWithCoder(archive);
  const VXFoundDate restoredDate(archive);
  expectBase(restoredDate);
  EXPECT_EQ(restoredDate.date, date.date);
  EXPECT_EQ(restoredDate.dateString, date.dateString);

  VXFoundNumber number(*amountIntegerValue(Decimal::parse(u"12.34")), 2);
  fillBase(number);
  number.numberString = QStringLiteral("12,34");
  archive.clear();
  number.encodeWithCoder(archive);
  const VXFoundNumber restoredNumber(archive);
  expectBase(restoredNumber);
  EXPECT_EQ(restoredNumber.decimalNumber(), Decimal::parse(u"12.34"));
  EXPECT_EQ(restoredNumber.numberString, QStringLiteral("12,34"));
  EXPECT_EQ(restoredNumber.debugInfo, number.debugInfo);
  // The 2 given to the constructor isn't archived, yet the amount itself comes back exact.
  EXPECT_EQ(restoredNumber.decimalPlaces, 0u);
}

TEST(VXFoundElement, EmptyArchiveGivesDefaults) {
  // Braces are needed: with parentheses the line would declare a function.
  const VXFoundNumber restored{ValueObject()};
  EXPECT_EQ(restored.page, 0);
  EXPECT_TRUE(restored.string.isNull());
  EXPECT_TRUE(restored.key.isNull());
  EXPECT_TRUE(restored.userInfo.isMissing());
  EXPECT_EQ(restored.bbox, QRectF());
  EXPECT_EQ(restored.integerValue(), 0);
  EXPECT_TRUE(restored.numberString.isNull());
  EXPECT_FALSE(VXFoundDate{ValueObject()}.date.isValid());
}

TEST(VXFoundDate, DescriptionIsTheDateInUtc) {
  const VXFoundDate date(QDateTime(QDate(2024, 3, 5), QTime(11, 0), Qt::UTC));
  EXPECT_EQ(date.description(), QStringLiteral("2024-03-05 11:00:00 +0000"));
}

}  // namespace
}  // namespace qd
