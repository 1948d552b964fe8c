#include <gtest/gtest.h>

#include "foundation/json.h"
#include "model/document_services.h"
#include "platform/kit/dates.h"
#include "window/dashboard/dashboard_statistics.h"

namespace qd::testing {
namespace {

QString amountText(const Decimal& value) { return documentServices()->formatAmount(value); }

// A booking in the library currency: its amounts are its normalised ones.
DashboardDocument booking(const QDateTime& date, const char* gross, bool credit = false, const char* tax = "0") {
  DashboardDocument document;
  document.credit = credit;
  document.amountNormalized = Decimal::parse(QString::fromLatin1(gross));
  document.tax = Decimal::parse(QString::fromLatin1(tax));
  document.netNormalized = *document.amountNormalized - *document.tax;
  document.net = document.netNormalized;
  document.signedAmountNormalized = credit ? document.amountNormalized : -*document.amountNormalized;
  document.signedNetNormalized = credit ? document.netNormalized : -*document.netNormalized;
  document.currencyCode = QStringLiteral("EUR");
  document.significantDate = document.periodDate = date;
  return document;
}

DashboardInput inputOf(std::vector<DashboardDocument> documents) {
  DashboardInput input;
  input.title = QStringLiteral("All");
  input.locale = QStringLiteral("en_US");
  input.currency = QStringLiteral("EUR");
  input.labels = DashboardLabels::localized();
  input.documents = std::move(documents);
  return input;
}

Value statisticsOf(const DashboardInput& input) {
  std::optional<Value> statistics = dashboardStatistics(input);
  EXPECT_TRUE(statistics);
  return statistics.value_or(Value());
}

TEST(DashboardStatisticsTest, HasTheFourteenKeysAndTheThirteenStrings) {
  const Value statistics = statisticsOf(inputOf({booking(dateWithYear(2024, 3, 1), "10")}));
  QStringList keys;
  for (const auto& [key, value] : statistics.toObject()) keys << key;
  EXPECT_EQ(keys, (QStringList{"barChart", "count", "credit", "currency", "debit", "gross", "locale", "maxDate",
                               "minDate", "net", "strings", "tags", "tax", "title"}));
  EXPECT_EQ(statistics["strings"].size(), 13u);
  EXPECT_EQ(statistics["strings"]["Net"].toString(), QStringLiteral("Subtotal"));
  EXPECT_EQ(statistics["credit"].size(), 10u);
}

TEST(DashboardStatisticsTest, BelowFourHundredDaysTheBucketsAreMonthsFromThenOnYears) {
  const QDateTime first = dateWithYear(2023, 11, 20);
  struct Case {
    int days;
    QString title;
    ValueArray labels;
  } cases[] = {
      {0, "Months", {Value("Nov")}},
      {399, "Months", {}},
      {400, "Years", {Value(int64_t{2023}), Value(int64_t{2024})}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.days);
    const QDateTime last = dateByAddingDays(first, c.days);
    const Value chart = statisticsOf(inputOf({booking(first, "10"), booking(last, "5", true)}))["barChart"];
    EXPECT_EQ(chart["title"].toString(), c.title);
    if (c.days == 399) {
      // November 2023 to December 2024, both ends included.
      ASSERT_EQ(chart["labels"].size(), 14u);
      EXPECT_EQ(chart["labels"].at(0).toString(), QStringLiteral("Nov"));
      EXPECT_EQ(chart["labels"].at(13).toString(), QStringLiteral("Dec"));
    } else {
      EXPECT_EQ(chart["labels"].toArray(), c.labels);
    }
    EXPECT_EQ(chart["items"].size(), chart["labels"].size());
  }
}

TEST(DashboardStatisticsTest, EachBarCountsItsMonthsDocumentsBySide) {
  const Value items = statisticsOf(inputOf({booking(dateWithYear(2024, 1, 31), "100", true),
                                            booking(dateWithYear(2024, 2, 1), "30"),
                                            booking(dateWithYear(2024, 2, 29), "20", true)}))["barChart"]["items"];
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items.at(0)["creditValue"], Value(Decimal(100)));
  EXPECT_EQ(items.at(0)["debitValue"], Value(Decimal(0)));
  EXPECT_EQ(items.at(1)["revenueValue"], Value(Decimal(-10)));
  EXPECT_EQ(items.at(1)["debitSum"].toString(), amountText(30));
  EXPECT_EQ(items.at(1)["revenueTitle"].toString(), QStringLiteral("Profit: ") + amountText(-10));
}

TEST(DashboardStatisticsTest, NoCountedDocumentsGiveOneEmptyBucketAndZeroSums) {
  const Value statistics = statisticsOf(inputOf({}));
  EXPECT_EQ(statistics["barChart"]["labels"].toArray(), ValueArray{Value(QString())});
  ASSERT_EQ(statistics["barChart"]["items"].size(), 1u);
  EXPECT_EQ(statistics["barChart"]["items"].at(0)["revenueValue"], Value(Decimal(0)));
  EXPECT_EQ(statistics["minDate"].toString(), QString());
  EXPECT_EQ(statistics["maxDate"].toString(), QString());
  EXPECT_EQ(statistics["gross"].toString(), amountText(0));
  EXPECT_EQ(statistics["net"].toString(), amountText(0));
  EXPECT_EQ(statistics["count"], Value(int64_t{0}));
  EXPECT_EQ(statistics["tax"].toString(), QString());
}

// n debit documents, each in a contact of its own, the first the largest.
std::vector<DashboardDocument> contactsOfAmounts(int n) {
  std::vector<DashboardDocument> documents;
  for (int i = 0; i < n; ++i) {
    DashboardDocument document = booking(dateWithYear(2024, 5, 1), qPrintable(QString::number(100 - i)));
    document.contactUid = QStringLiteral("c%1").arg(i, 2, 10, QLatin1Char('0'));
    document.contactTitle = QStringLiteral("Contact %1").arg(i);
    documents.push_back(document);
  }
  return documents;
}

QStringList modesOf(const Value& list) {
  QStringList modes;
  for (const Value& entry : list.toArray()) modes << entry["mode"].toString(QStringLiteral("-"));
  return modes;
}

TEST(DashboardStatisticsTest, FromElevenGroupsTheTailBecomesOthersAndNext) {
  const Value ten = statisticsOf(inputOf(contactsOfAmounts(10)))["debit"]["contact"];
  EXPECT_EQ(modesOf(ten), QStringList(10, QStringLiteral("-")));
  EXPECT_EQ(ten.at(0)["title"].toString(), QStringLiteral("Contact 0"));

  const Value eleven = statisticsOf(inputOf(contactsOfAmounts(11)))["debit"]["contact"];
  EXPECT_EQ(modesOf(eleven), QStringList(9, QStringLiteral("-")) << "others" << "next" << "next");
  const Value& others = eleven.at(9);
  EXPECT_EQ(others["title"].toString(), QStringLiteral("Others"));
  EXPECT_EQ(others["value"], Value(Decimal(91 + 90)));
  EXPECT_EQ(others["sum"].toString(), amountText(181));
  EXPECT_EQ(eleven.at(10)["title"].toString(), QStringLiteral("Contact 9"));
}

TEST(DashboardStatisticsTest, WhatNoGroupHoldsEndsTheListAsUnassigned) {
  std::vector<DashboardDocument> documents = contactsOfAmounts(2);
  for (DashboardDocument& document : documents) document.categoryUid = document.categoryTitle = QStringLiteral("Office");
  const Value all = statisticsOf(inputOf(documents))["debit"]["category"];
  EXPECT_EQ(modesOf(all), QStringList{"-"});
  EXPECT_EQ(all.at(0)["value"], Value(Decimal(199)));

  documents.push_back(booking(dateWithYear(2024, 5, 2), "7.5"));
  const Value without = statisticsOf(inputOf(documents))["debit"]["category"];
  EXPECT_EQ(modesOf(without), (QStringList{"-", "unassigned"}));
  EXPECT_EQ(without.at(1)["title"].toString(), QStringLiteral("Unassigned"));
  EXPECT_EQ(without.at(1)["value"], Value(Decimal::parse(u"7.5")));
}

TEST(DashboardStatisticsTest, TheNetSwitchChangesTheDashboardAmountsOnly) {
  DashboardDocument document = booking(dateWithYear(2024, 5, 1), "119", true, "19");
  document.categoryUid = document.categoryTitle = QStringLiteral("Sales");
  document.tagsJson = Value(QStringLiteral("{\"t1\":true}"));
  DashboardInput input = inputOf({document});
  input.tags = {{QStringLiteral("t1"), QStringLiteral("Travel")}};
  const Value gross = statisticsOf(input);
  input.amountsNet = true;
  const Value net = statisticsOf(input);
  EXPECT_EQ(gross["barChart"]["items"].at(0)["creditValue"], Value(Decimal(119)));
  EXPECT_EQ(net["barChart"]["items"].at(0)["creditValue"], Value(Decimal(100)));
  EXPECT_EQ(net["credit"]["category"].at(0)["value"], Value(Decimal(100)));
  EXPECT_EQ(net["tags"].at(0)["creditValue"], Value(Decimal(100)));
  for (const char* key : {"gross", "net"}) EXPECT_EQ(net[key], gross[key]) << key;
  for (const char* key : {"gross", "net", "grossValue", "netValue"})
    EXPECT_EQ(net["credit"][key], gross["credit"][key]) << key;
  EXPECT_EQ(net["credit"]["grossValue"], Value(Decimal(119)));
}

TEST(DashboardStatisticsTest, TaxTexts) {
  auto taxed = [](const char* currency, const char* tax, bool credit) {
    DashboardDocument document = booking(dateWithYear(2024, 5, 1), "100", credit, tax);
    document.currencyCode = QLatin1String(currency);
    return document;
  };
  struct Case {
    const char* name;
    std::vector<DashboardDocument> documents;
    QString all, debit;
  } cases[] = {
      {"library currency only: the bare amount",
       {taxed("EUR", "19", true), taxed("EUR", "4", false)},
       amountText(15),
       amountText(4)},
      {"foreign currencies: a line each, with its code",
       {taxed("EUR", "19", true), taxed("USD", "7", true), taxed("CHF", "2", false)},
       QStringLiteral("%1 EUR<br>%2 CHF<br>%3 USD<br>").arg(amountText(19), amountText(-2), amountText(7)),
       QStringLiteral("%1 CHF<br>").arg(amountText(2))},
      {"a zero difference is left out",
       {taxed("USD", "5", true), taxed("USD", "5", false), taxed("EUR", "1", true)},
       amountText(1),
       QStringLiteral("%1 USD<br>").arg(amountText(5))},
      {"a code that is not three letters shows as ???",
       {taxed("<b>x</b>", "3", true)},
       QStringLiteral("%1 ???<br>").arg(amountText(3)),
       QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Value statistics = statisticsOf(inputOf(c.documents));
    EXPECT_EQ(statistics["tax"].toString(), c.all);
    // The debit side is negated, so that both sides show their tax as positive.
    EXPECT_EQ(statistics["debit"]["tax"].toString(), c.debit);
  }
}

TEST(DashboardStatisticsTest, EveryTagByTitleInTheLocalesOrder) {
  DashboardDocument document = booking(dateWithYear(2024, 5, 1), "50", true);
  document.tagsJson = Value(QStringLiteral("{\"t2\":true}"));
  DashboardInput input = inputOf({document, booking(dateWithYear(2024, 5, 2), "20")});
  input.documents[1].tagsJson = document.tagsJson;
  input.tags = {{QStringLiteral("t1"), QStringLiteral("zebra")},
                {QStringLiteral("t2"), QStringLiteral("Äpfel")},
                {QStringLiteral("t3"), std::nullopt},
                {QStringLiteral("t4"), QStringLiteral("apple")}};
  const Value tags = statisticsOf(input)["tags"];
  QStringList titles;
  for (const Value& tag : tags.toArray()) titles << tag["title"].toString();
  // "Äpfel" before "apple": the locale compares letters before accents and case.
  EXPECT_EQ(titles, (QStringList{"?", "Äpfel", "apple", "zebra"}));
  const Value& carried = tags.at(1);
  EXPECT_EQ(carried["creditValue"], Value(Decimal(50)));
  EXPECT_EQ(carried["debitValue"], Value(Decimal(20)));
  EXPECT_EQ(carried["value"], Value(Decimal(30)));
  EXPECT_EQ(carried["sum"].toString(), amountText(30));
  EXPECT_EQ(tags.at(3)["value"], Value(Decimal(0)));
}

TEST(DashboardStatisticsTest, TheSameFiguresGiveTheSameText) {
  const DashboardInput input = inputOf(contactsOfAmounts(12));
  EXPECT_EQ(stableJSONString(statisticsOf(input)), stableJSONString(statisticsOf(input)));
  EXPECT_FALSE(dashboardStatistics(input, [] { return true; }));
}

}  // namespace
}  // namespace qd::testing
