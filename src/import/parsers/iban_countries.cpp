/*
 * Holds the table of IBAN formats and answers two questions about it: which entry belongs to a
 * country code, and which runs of characters its account part consists of. The table itself is
 * constant data; the first call that needs runs or a lookup parses all structures and builds the
 * code index, and later calls share that result. Pointers and spans handed out refer to static
 * storage, so callers own nothing and need not copy.
 */
#include "import/parsers/iban_countries.h"

#include <QString>
#include <array>
#include <map>
#include <vector>

namespace qd {

namespace {

// The length counts the whole IBAN, so it is the sum of the runs plus 4 for country code and check
// digits: "DE" has 18 + 4 = 22, "BG" 4 + 6 + 8 + 4 = 22. The array size must change with the
// entries. With fewer entries than stated the rest would be zeroed and hand parseStructure a null
// structure; with more the table does not compile.
constexpr std::array<IbanCountry, 117> kCountries{{
    // The registry's countries with the territories it names under them (in their parent's
    // format), by code.
    {"AD", 24, "8n 12c"},    {"AE", 23, "19n"},       {"AL", 28, "8n 16c"},    {"AT", 20, "16n"},
    {"AX", 18, "14n"},       {"AZ", 28, "4a 20c"},    {"BA", 20, "16n"},       {"BE", 16, "12n"},
    {"BG", 22, "4a 6n 8c"},  {"BH", 22, "4a 14c"},    {"BI", 27, "23n"},       {"BL", 27, "10n 11c 2n"},
    {"BR", 29, "23n 1a 1c"}, {"BY", 28, "4c 4n 16c"}, {"CH", 21, "5n 12c"},    {"CR", 22, "18n"},
    {"CY", 28, "8n 16c"},    {"CZ", 24, "20n"},       {"DE", 22, "18n"},       {"DJ", 27, "23n"},
    {"DK", 18, "14n"},       {"DO", 28, "4c 20n"},    {"EE", 20, "16n"},       {"EG", 29, "25n"},
    {"ES", 24, "20n"},       {"FI", 18, "14n"},       {"FK", 18, "2a 12n"},    {"FO", 18, "14n"},
    {"FR", 27, "10n 11c 2n"}, {"GB", 22, "4a 14n"},    {"GE", 22, "2a 16n"},    {"GF", 27, "10n 11c 2n"},
    {"GG", 22, "4a 14n"},    {"GI", 23, "4a 15c"},    {"GL", 18, "14n"},       {"GP", 27, "10n 11c 2n"},
    {"GR", 27, "7n 16c"},    {"GT", 28, "24c"},       {"HN", 28, "4a 20n"},    {"HR", 21, "17n"},
    {"HU", 28, "24n"},       {"IE", 22, "4a 14n"},    {"IL", 23, "19n"},       {"IM", 22, "4a 14n"},
    {"IQ", 23, "4a 15n"},    {"IS", 26, "22n"},       {"IT", 27, "1a 10n 12c"}, {"JE", 22, "4a 14n"},
    {"JO", 30, "4a 4n 18c"}, {"KW", 30, "4a 22c"},    {"KZ", 20, "3n 13c"},    {"LB", 28, "4n 20c"},
    {"LC", 32, "4a 24c"},    {"LI", 21, "5n 12c"},    {"LT", 20, "16n"},       {"LU", 20, "3n 13c"},
    {"LV", 21, "4a 13c"},    {"LY", 25, "21n"},       {"MC", 27, "10n 11c 2n"}, {"MD", 24, "2c 18c"},
    {"ME", 22, "18n"},       {"MF", 27, "10n 11c 2n"}, {"MK", 19, "3n 10c 2n"}, {"MN", 20, "16n"},
    {"MQ", 27, "10n 11c 2n"}, {"MR", 27, "23n"},       {"MT", 31, "4a 5n 18c"}, {"MU", 30, "4a 19n 3a"},
    {"NC", 27, "10n 11c 2n"}, {"NI", 28, "4a 20n"},    {"NL", 18, "4a 10n"},    {"NO", 15, "11n"},
    {"OM", 23, "3n 16c"},    {"PF", 27, "10n 11c 2n"}, {"PK", 24, "4a 16c"},    {"PL", 28, "24n"},
    {"PM", 27, "10n 11c 2n"}, {"PS", 29, "4a 21c"},    {"PT", 25, "21n"},       {"QA", 29, "4a 21c"},
    {"RE", 27, "10n 11c 2n"}, {"RO", 24, "4a 16c"},    {"RS", 22, "18n"},       {"RU", 33, "14n 15c"},
    {"SA", 24, "2n 18c"},    {"SC", 31, "4a 20n 3a"}, {"SD", 18, "14n"},       {"SE", 24, "20n"},
    {"SI", 19, "15n"},       {"SK", 24, "20n"},       {"SM", 27, "1a 10n 12c"}, {"SO", 23, "19n"},
    {"ST", 25, "21n"},       {"SV", 28, "4a 20n"},    {"TF", 27, "10n 11c 2n"}, {"TL", 23, "19n"},
    {"TN", 24, "20n"},       {"TR", 26, "6n 16c"},    {"UA", 29, "6n 19c"},    {"VA", 22, "18n"},
    {"VG", 24, "4a 16n"},    {"WF", 27, "10n 11c 2n"}, {"XK", 20, "16n"},       {"YE", 30, "4a 4n 18c"},
    {"YT", 27, "10n 11c 2n"},
    // Countries outside the registry whose banks issue IBANs all the same.
    {"AO", 25, "21n"},       {"BF", 27, "23n"},       {"BJ", 28, "24n"},       {"CI", 28, "1a 23n"},
    {"CM", 27, "23n"},       {"CV", 25, "21n"},       {"DZ", 24, "20n"},       {"IR", 26, "22n"},
    {"MG", 27, "23n"},       {"ML", 28, "1a 23n"},    {"MZ", 25, "21n"},       {"SN", 28, "1a 23n"},
}};

// Reads the notation from left to right: digits build up a count, the letter after them closes the
// run, spaces are skipped. "4a 6n 8c" gives 4 upper-case letters, 6 digits and 8 letters or
// digits. A letter other than n and a is taken as c.
std::vector<IbanStructureRun> parseStructure(const char* structure) {
  std::vector<IbanStructureRun> runs;
  int count = 0;
  for (const char* c = structure; *c; ++c) {
    if (*c >= '0' && *c <= '9') {
      // Counts may have several digits: "10n" gives 1, then 1 * 10 + 0 = 10.
      count = count * 10 + (*c - '0');
    } else if (*c != ' ') {
      const IbanStructureRun::Kind kind = *c == 'n'   ? IbanStructureRun::Kind::Digit
                                          : *c == 'a' ? IbanStructureRun::Kind::UpperLetter
                                                      : IbanStructureRun::Kind::LetterOrDigit;
      runs.push_back({kind, count});
      // Without the reset the next count would go on from this one, and "4a 6n" would ask for 46
      // digits.
      count = 0;
    }
  }
  return runs;
}

// Runs are held at the same index as their country in kCountries, and byCode points into that
// table, so neither repeats the country's data.
struct ParsedCountries {
  std::array<std::vector<IbanStructureRun>, kCountries.size()> runs;
  std::map<QString, const IbanCountry*> byCode;

  ParsedCountries() {
    for (size_t i = 0; i < kCountries.size(); ++i) {
      runs[i] = parseStructure(kCountries[i].structure);
      byCode[QString::fromLatin1(kCountries[i].code)] = &kCountries[i];
    }
  }
};

const ParsedCountries& parsed() {
  // A function-local static is initialised once even when several threads make the first call
  // together.
  static const ParsedCountries countries;
  return countries;
}

}  // namespace

std::span<const IbanStructureRun> IbanCountry::runs() const {
  // The entry's position in kCountries is its index into the parsed runs. This holds for entries
  // reached by reference or pointer; a copied IbanCountry lies outside the table and must not be
  // asked for its runs.
  return parsed().runs[static_cast<size_t>(this - kCountries.data())];
}

std::span<const IbanCountry> ibanCountries() { return kCountries; }

const IbanCountry* ibanCountryWithCode(QStringView code) {
  const auto& byCode = parsed().byCode;
  // The match is exact, so "de" or an empty code finds nothing; validateIBAN converts its text to
  // upper case before it asks.
  const auto found = byCode.find(code.toString());
  return found == byCode.end() ? nullptr : found->second;
}

}  // namespace qd
