// The recognition corpus: business documents as the tests draw them, each with the values
// a person reads from it.

#ifndef QUILLDESK_TESTS_FEATURES_CORPUS_H_
#define QUILLDESK_TESTS_FEATURES_CORPUS_H_

#include "corpus_pdf.h"
#include "feature_script.h"

#include <QString>

#include <optional>
#include <ostream>
#include <utility>
#include <vector>

namespace qd::test {

struct ExpectedFeatures {
  std::optional<int> date;      // year * 10000 + month * 100 + day
  std::optional<QString> gross;  // two decimals, "1487.50"
  std::optional<QString> tax;
  std::optional<double> taxRate;                  // one rate
  std::vector<std::pair<double, QString>> taxes;  // several rates, highest first
  std::optional<QString> iban;
  QString currency;
  bool credit = false;  // a credit note: the amounts above are positive
};

struct CorpusDocument {
  const char* name;
  PaperLayout layout;
  const char* markup;  // see corpus_pdf.h
  ExpectedFeatures expected;
  LibraryConfig config = {};
};

const std::vector<CorpusDocument>& featureCorpus();

// Test output names the document, not its bytes.
void PrintTo(const CorpusDocument& document, std::ostream* out);

}  // namespace qd::test

#endif  // QUILLDESK_TESTS_FEATURES_CORPUS_H_
