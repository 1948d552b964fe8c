// The corpus through the PDF engine and the feature script: every document's date, gross,
// tax, tax lines, IBAN and currency must be recognised exactly.

#include "corpus.h"

#include <QJsonArray>

#include <cmath>
#include <iostream>
#include <map>

#include <gtest/gtest.h>

namespace qd::test {

namespace {

// The recognised values in the corpus's terms, one text per field ("-" when absent), so
// that a mismatch reads as both values.
struct FieldTexts {
  std::map<std::string, std::string> fields;
};

std::string money(const QJsonValue& value) {
  return value.isDouble() ? QString::number(value.toDouble(), 'f', 2).toStdString() : "-";
}

std::string rate(double value) { return QString::number(value, 'g', 6).toStdString(); }

FieldTexts recognisedTexts(const QJsonObject& info) {
  FieldTexts t;
  t.fields["date"] = info.contains("date") ? std::to_string(info["date"].toInteger()) : "-";
  t.fields["gross"] = money(info["gross"]);
  t.fields["tax"] = money(info["tax"]);
  std::string rates;
  if (info["taxRate"].isDouble()) rates = rate(info["taxRate"].toDouble());
  for (const QJsonValue& line : info["taxes"].toArray()) {
    rates += (rates.empty() ? "" : " ") + rate(line[0].toDouble()) + ":" + money(line[1]);
  }
  t.fields["rates"] = rates.empty() ? "-" : rates;
  t.fields["iban"] = info["iban"].isString() ? info["iban"].toString().toStdString() : "-";
  t.fields["currency"] = info["currency"].isString() ? info["currency"].toString().toStdString() : "-";
  return t;
}

FieldTexts expectedTexts(const ExpectedFeatures& e) {
  FieldTexts t;
  t.fields["date"] = e.date ? std::to_string(*e.date) : "-";
  t.fields["gross"] = e.gross ? e.gross->toStdString() : "-";
  t.fields["tax"] = e.tax ? e.tax->toStdString() : "-";
  std::string rates = e.taxRate ? rate(*e.taxRate) : "";
  for (const auto& [r, amount] : e.taxes) rates += (rates.empty() ? "" : " ") + rate(r) + ":" + amount.toStdString();
  t.fields["rates"] = rates.empty() ? "-" : rates;
  t.fields["iban"] = e.iban ? e.iban->toStdString() : "-";
  t.fields["currency"] = e.currency.toStdString();
  return t;
}

QJsonObject recognise(const CorpusDocument& document) {
  return parseFeatures(corpusPdf(QString::fromUtf8(document.markup), document.layout), document.config);
}

class FeatureCorpusTest : public ::testing::TestWithParam<CorpusDocument> {};

TEST_P(FeatureCorpusTest, RecognisesEveryValue) {
  const CorpusDocument& document = GetParam();
  const QJsonObject answer = recognise(document);
  ASSERT_TRUE(answer["success"].toBool()) << document.name;
  const FieldTexts found = recognisedTexts(answer["info"].toObject());
  const FieldTexts expected = expectedTexts(document.expected);
  for (const auto& [field, value] : expected.fields) {
    EXPECT_EQ(found.fields.at(field), value) << document.name << ": " << field;
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, FeatureCorpusTest, ::testing::ValuesIn(featureCorpus()),
                         [](const ::testing::TestParamInfo<CorpusDocument>& info) {
                           std::string name = info.param.name;
                           for (char& c : name) {
                             if (c == '-') c = '_';
                           }
                           return name;
                         });

// The whole corpus at once, field by field: the share of documents whose value is right.
TEST(FeatureCorpus, AccuracyPerField) {
  const std::vector<CorpusDocument>& corpus = featureCorpus();
  ASSERT_GE(corpus.size(), 30u);
  std::map<std::string, int> right;
  for (const CorpusDocument& document : corpus) {
    const FieldTexts found = recognisedTexts(recognise(document)["info"].toObject());
    for (const auto& [field, value] : expectedTexts(document.expected).fields) {
      if (found.fields.at(field) == value) ++right[field];
    }
  }
  std::cout << "Feature corpus, " << corpus.size() << " documents:\n";
  for (const char* field : {"date", "gross", "tax", "rates", "iban", "currency"}) {
    std::cout << "  " << field << ": " << right[field] << "/" << corpus.size() << "\n";
    EXPECT_EQ(right[field], static_cast<int>(corpus.size())) << field;
  }
}

}  // namespace

}  // namespace qd::test
