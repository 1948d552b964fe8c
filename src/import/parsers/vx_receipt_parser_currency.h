// VXReceiptParserCurrency: finds mentions of currencies in a text (symbols such as € and
// £, codes such as EUR or CHF, words such as euro) and decides by counting which currency
// the text is in. "$" and "¥" stand for the default currency when it is one that writes
// itself with that symbol.
//
// A mention of two or more characters counts only where no letter touches it ("Europe"
// holds none; "EURO2" is euro); a one-character symbol counts wherever it stands.
//
// The expression is compiled once per process. An instance keeps the result of its last
// search: one caller at a time per instance.

#ifndef QUILLDESK_IMPORT_PARSERS_VX_RECEIPT_PARSER_CURRENCY_H_
#define QUILLDESK_IMPORT_PARSERS_VX_RECEIPT_PARSER_CURRENCY_H_

#include <QString>
#include <functional>
#include <vector>

#include "import/parsers/text_range.h"
#include "platform/kit/value.h"

namespace qd {

struct FoundCurrency {
  QString currencyCode;  // ISO 4217; null when the mention has no known code
  TextRange range;

  // {"currencyCode": code}, the code being null when there is none.
  Value toValue() const;
};

class VXReceiptParserCurrency {
 public:
  // (searched text, range of the mention, its code or a null text).
  using Block = std::function<void(const QString& text, TextRange range, const QString& currencyCode)>;

  // One entry per mention, in text order. `ocr` (the text came from text recognition) is
  // accepted for the callers' sake and changes nothing. Afterwards currencyCode() is the
  // code mentioned most often; on a tie the one that reached the count first.
  std::vector<FoundCurrency> findInText(const QString& text, bool ocr = false,
                                        const QString& defaultCurrency = QString(),
                                        const Block& block = nullptr);

  // The winner of the last search; null when no mention had a code.
  const QString& currencyCode() const { return currencyCode_; }

 private:
  QString currencyCode_;
};

}  // namespace qd

#endif  // QUILLDESK_IMPORT_PARSERS_VX_RECEIPT_PARSER_CURRENCY_H_
