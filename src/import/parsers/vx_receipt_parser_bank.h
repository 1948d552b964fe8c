// VXReceiptParserBank: validates IBANs (ISO 13616 structure per country, ISO 7064
// MOD 97-10 check digits) and finds them in free text, also when written in groups.
//
// The validation is done natively, with the same answers as the iban.js check the
// application used to evaluate in a shared script engine: no engine state to serialise,
// and no engine failure that could count as valid. Stateless; any thread may call.

#ifndef QUILLDESK_IMPORT_PARSERS_VX_RECEIPT_PARSER_BANK_H_
#define QUILLDESK_IMPORT_PARSERS_VX_RECEIPT_PARSER_BANK_H_

#include <QString>
#include <functional>
#include <vector>

#include "import/parsers/text_range.h"
#include "platform/kit/value.h"

namespace qd {

struct FoundBankInfo {
  QString iban;     // without white space
  QString account;  // always empty: the search reads IBANs only
  QString bnc;      // always empty
  bool valid = true;
  TextRange range;  // covers the IBAN as written, spaces included

  // The entry as a dictionary with "iban", "account", "bnc", "valid" (1) and "range" ("{location, length}").
  Value toValue() const;
};

class VXReceiptParserBank {
 public:
  // (searched text, range of the match, candidate without white space, always false, "", "").
  using Block = std::function<void(const QString& text, TextRange range, const QString& iban, bool valid,
                                   const QString& account, const QString& bnc)>;

  // True when text is a valid IBAN. Every character that is no ASCII letter or digit is
  // ignored, so "de89-3704 0044 0532 0130 00" validates.
  bool validateIBAN(const QString& text) const;

  // Every valid IBAN of text, in text order. Every candidate of IBAN form reaches block,
  // valid or not.
  std::vector<FoundBankInfo> findBankInfoInText(const QString& text, const Block& block = nullptr) const;
};

}  // namespace qd

#endif  // QUILLDESK_IMPORT_PARSERS_VX_RECEIPT_PARSER_BANK_H_
