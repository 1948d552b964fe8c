#include "import/parsers/iban_countries.h"

#include <QString>
#include <array>
#include <map>
#include <vector>

namespace qd {

namespace {

constexpr std::array<IbanCountry, 84> kCountries{{
    {"AD", 24, "8n 12c"},    {"AE", 23, "19n"},        {"AL", 28, "8n 16c"},     {"AT", 20, "16n"},
    {"AZ", 28, "4a 20c"},    {"BA", 20, "16n"},        {"BE", 16, "12n"},        {"BG", 22, "4a 6n 8c"},
    {"BH", 22, "4a 14c"},    {"BR", 29, "23n 1a 1c"},  {"CH", 21, "5n 12c"},     {"CR", 21, "17n"},
    {"CY", 28, "8n 16c"},    {"CZ", 24, "20n"},        {"DE", 22, "18n"},        {"DK", 18, "14n"},
    {"DO", 28, "4a 20n"},    {"EE", 20, "16n"},        {"ES", 24, "20n"},        {"FI", 18, "14n"},
    {"FO", 18, "14n"},       {"FR", 27, "10n 11c 2n"}, {"GB", 22, "4a 14n"},     {"GE", 22, "2a 16n"},
    {"GI", 23, "4a 15c"},    {"GL", 18, "14n"},        {"GR", 27, "7n 16c"},     {"GT", 28, "24c"},
    {"HR", 21, "17n"},       {"HU", 28, "24n"},        {"IE", 22, "4a 14n"},     {"IL", 23, "19n"},
    {"IS", 26, "22n"},       {"IT", 27, "1a 10n 12c"}, {"KW", 30, "4a 22c"},     {"KZ", 20, "3n 13c"},
    {"LB", 28, "4n 20c"},    {"LC", 32, "4a 24n"},     {"LI", 21, "5n 12c"},     {"LT", 20, "16n"},
    {"LU", 20, "3n 13c"},    {"LV", 21, "4a 13c"},     {"MC", 27, "10n 11c 2n"}, {"MD", 24, "2a 18c"},
    {"ME", 22, "18n"},       {"MK", 19, "3n 10c 2n"},  {"MR", 27, "23n"},        {"MT", 31, "4a 5n 18c"},
    {"MU", 30, "4a 19n 3a"}, {"NL", 18, "4a 10n"},     {"NO", 15, "11n"},        {"PK", 24, "4a 16c"},
    {"PL", 28, "24n"},       {"PS", 29, "4a 21c"},     {"PT", 25, "21n"},        {"RO", 24, "4a 16c"},
    {"RS", 22, "18n"},       {"SA", 24, "2n 18c"},     {"SE", 24, "20n"},        {"SI", 19, "15n"},
    {"SK", 24, "20n"},       {"SM", 27, "1a 10n 12c"}, {"ST", 25, "21n"},        {"TL", 23, "19n"},
    {"TN", 24, "20n"},       {"TR", 26, "6n 16c"},     {"VG", 24, "4a 16n"},     {"XK", 20, "16n"},
    {"AO", 25, "21n"},       {"BF", 27, "23n"},        {"BI", 16, "12n"},        {"BJ", 28, "24n"},
    {"CI", 28, "1a 23n"},    {"CM", 27, "23n"},        {"CV", 25, "21n"},        {"DZ", 24, "20n"},
    {"IR", 26, "22n"},       {"JO", 30, "4c 22n"},     {"MG", 27, "23n"},        {"ML", 28, "1a 23n"},
    {"MZ", 25, "21n"},       {"QA", 29, "4a 21c"},     {"SN", 28, "1a 23n"},     {"UA", 29, "25n"},
}};

std::vector<IbanStructureRun> parseStructure(const char* structure) {
  std::vector<IbanStructureRun> runs;
  int count = 0;
  for (const char* c = structure; *c; ++c) {
    if (*c >= '0' && *c <= '9') {
      count = count * 10 + (*c - '0');
    } else if (*c != ' ') {
      const IbanStructureRun::Kind kind = *c == 'n'   ? IbanStructureRun::Kind::Digit
                                          : *c == 'a' ? IbanStructureRun::Kind::UpperLetter
                                                      : IbanStructureRun::Kind::LetterOrDigit;
      runs.push_back({kind, count});
      count = 0;
    }
  }
  return runs;
}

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
  static const ParsedCountries countries;
  return countries;
}

}  // namespace

std::span<const IbanStructureRun> IbanCountry::runs() const {
  return parsed().runs[static_cast<size_t>(this - kCountries.data())];
}

std::span<const IbanCountry> ibanCountries() { return kCountries; }

const IbanCountry* ibanCountryWithCode(QStringView code) {
  const auto& byCode = parsed().byCode;
  const auto found = byCode.find(code.toString());
  return found == byCode.end() ? nullptr : found->second;
}

}  // namespace qd
