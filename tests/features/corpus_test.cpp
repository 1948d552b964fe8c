// The corpus through the PDF engine and the feature script: every document's date, gross,
// tax, tax lines, IBAN and currency must be recognised exactly.

#include "corpus.h"
#include "corpus_fields.h"

#include <QJsonArray>

#include <cmath>
#include <iostream>
#include <map>

#include <gtest/gtest.h>

namespace qd::test {

namespace {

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
  for (const char* field : {"date", "gross", "tax", "rates", "iban", "currency", "credit"}) {
    std::cout << "  " << field << ": " << right[field] << "/" << corpus.size() << "\n";
    EXPECT_EQ(right[field], static_cast<int>(corpus.size())) << field;
  }
}

}  // namespace

}  // namespace qd::test
