// The countries whose IBANs the bank parser knows: for each, the IBAN's length and the
// structure of the account part after the country code and the two check digits.
//
// Immutable; any thread may read.

#ifndef QUILLDESK_IMPORT_PARSERS_IBAN_COUNTRIES_H_
#define QUILLDESK_IMPORT_PARSERS_IBAN_COUNTRIES_H_

#include <QStringView>
#include <span>

namespace qd {

// One run of the account part's structure: `count` characters of one kind.
struct IbanStructureRun {
  enum class Kind { Digit, UpperLetter, LetterOrDigit };
  Kind kind;
  int count;
};

struct IbanCountry {
  char code[3];
  int length;
  // The account part in the IBAN registry's notation, "4a 6n 8c": n digits, a upper-case
  // letters, c letters or digits.
  const char* structure;

  // The runs of `structure`, parsed once.
  std::span<const IbanStructureRun> runs() const;
};

// The IBAN registry's 89 countries and the 16 territories it lists under France, the United
// Kingdom and Finland, then 12 countries outside it whose banks issue IBANs; by code.
std::span<const IbanCountry> ibanCountries();

// The country of a two-letter upper-case code, or nullptr.
const IbanCountry* ibanCountryWithCode(QStringView code);

}  // namespace qd

#endif  // QUILLDESK_IMPORT_PARSERS_IBAN_COUNTRIES_H_
