// Recognised and expected values in the corpus's terms, one text per field ("-" when
// absent), so that a mismatch reads as both values.

#ifndef QUILLDESK_TESTS_FEATURES_CORPUS_FIELDS_H_
#define QUILLDESK_TESTS_FEATURES_CORPUS_FIELDS_H_

#include "corpus.h"

#include <QJsonObject>

#include <map>
#include <string>

namespace qd::test {

struct FieldTexts {
  std::map<std::string, std::string> fields;  // date, gross, tax, rates, iban, currency, credit
};

FieldTexts recognisedTexts(const QJsonObject& info);
FieldTexts expectedTexts(const ExpectedFeatures& expected);

}  // namespace qd::test

#endif  // QUILLDESK_TESTS_FEATURES_CORPUS_FIELDS_H_
