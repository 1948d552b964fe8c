#include "platform/store/short_search.h"

#include <gtest/gtest.h>

namespace qd {
namespace {

struct TermsCase {
  const char16_t* folded;
  const char* terms;
};

// A stored row's terms are taken out of the index by naming them again: a change of their
// spelling or order would leave the entries of every library written before it in place.
TEST(ShortIndexTermsTest, SpellsTheCharactersAndPairsOfAText) {
  const TermsCase cases[] = {
      {u"", ""},
      {u"a", "u61"},
      {u"ab", "u61 u61u62 u62"},
      // Each character and pair once, in the order of their first appearance.
      {u"aaa", "u61 u61u61"},
      {u"abab", "u61 u61u62 u62 u62u61"},
      {u"t 9", "u74 u74u20 u20 u20u39 u39"},
      // Outside ASCII: gathered after the ASCII terms, in code point order (a pair before its
      // first character alone), each once.
      {u"mü", "u6d u6dufc ufc"},
      {u"äa", "u61 ue4u61 ue4"},
      {u"€1€", "u31 u31u20ac u20acu31 u20ac"},
      // A character beyond the basic plane is one code point.
      {u"x\U0001F600", "u78 u78u1f600 u1f600"},
  };
  for (const TermsCase& c : cases) {
    const QString folded = QString::fromUtf16(c.folded);
    EXPECT_EQ(shortIndexTerms(folded), QByteArray(c.terms)) << folded.toStdString();
  }
}

}  // namespace
}  // namespace qd
