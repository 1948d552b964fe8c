/*
 * Checks how text content is reduced to a fingerprint that recognises a sender by its letterhead.
 * Content first becomes a list of tokens, and the fingerprint is expected to be the first 12
 * characters of that text. The table runs both steps on the same content, and a second test
 * compares two texts that differ only further down.
 */
#include "model/vx_classifier.h"

#include <gtest/gtest.h>

namespace qd {
namespace {

TEST(VXClassifier, FingerprintIsTheStartOfTheFirstTwoMeaningfulLines) {
  const struct {
    const char* content;
    const char* tokens;  // nullptr: no token
    const char* fingerprint;
  } cases[] = {
      // Umlaut, signs, numbers and short words fall away; the third line is not read.
      {"Müller GmbH & Co. KG\nHauptstr. 12\n10115 Berlin", "mller gmbh hauptstr", "mller gmbh h"},
      {"Rechnung Nr. 2023-001\nAcme Supplies Ltd\nHigh Street 5", "acme supplies ltd high street", "acme supplie"},
      {"INVOICE\nOrder 4711\nBestellnummer 9\nNorthwind Traders\nSeattle", "northwind traders seattle",
       "northwind tr"},
      {"ACME", "acme ", ""},
      {"12.03.2024\n  1.234,56 €  \n\nBeta Tools\r\nRing 3", "beta tools ring", "beta tools r"},
      {"Gamma  Supplies\tand\u00a0Sons\rKöln", "gamma supplies and sons kln", "gamma suppli"},
      {"", nullptr, ""},
      {"42\n--\n\n", nullptr, ""},
  };
  for (const auto& c : cases) {
    const QString content = QString::fromUtf8(c.content);
    const QStringList tokens = VXClassifier::tokensForContent(content);
    if (c.tokens == nullptr) {
      EXPECT_TRUE(tokens.isEmpty()) << c.content;
    } else {
      // The words of both lines are joined by spaces into a single list element, not one element a
      // word.
      EXPECT_EQ(tokens, QStringList{QString::fromUtf8(c.tokens)}) << c.content;
    }
    EXPECT_EQ(VXClassifier::tokenStringForContent(content), QString::fromUtf8(c.fingerprint)) << c.content;
  }
}

TEST(VXClassifier, SameLetterheadGivesSameFingerprintWhateverFollows) {
  const QString first = QStringLiteral("Delta Paper Mill\nMill Road 1\nInvoice 1\nTotal 10.00");
  const QString second = QStringLiteral("Delta Paper Mill\nMill Road 1\nCredit note\nTotal -3.00\nThanks");
  EXPECT_EQ(VXClassifier::tokenStringForContent(first), VXClassifier::tokenStringForContent(second));
  // Twelve characters end right after "paper" and its space, so "mill" is already cut off.
  EXPECT_EQ(VXClassifier::tokenStringForContent(first), "delta paper ");
}

}  // namespace
}  // namespace qd
