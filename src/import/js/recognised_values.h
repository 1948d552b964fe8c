// The values a script recognised in a document, read from the "info" object of its answer
// (the feature script's and the e-invoice script's alike) into the form in which they are
// written into the document record.
//
// The contract with the scripts, key by key (anything absent or of another type is left
// out, and the record keeps its value):
//   "text"      text            content, and the sender fingerprint of it as metaData
//   "ocr"       Bool            ocr; a number 1 is no Bool
//   "date"      whole number    a day number (yyyymmdd) that names a day
//   "gross"     number          to cents
//   "tax"       number          to cents; used only when that is not 0 (or the reader
//                               states its zero tax, below), and with it:
//   "taxRate"   number          one tax line: this rate, the tax as amount; else
//   "taxes"     [[rate, amount], ...]  a line per entry with two numbers, rate > 0 and
//                                      amount not 0 (or rate 0 where zero tax is stated),
//                                      both as given (not to cents)
//   "iban"      text
//   "currency"  text            when absent, the record's default currency
//   "credit"    Bool            true: a credit note (its amounts are positive), credit := yes;
//                               otherwise the record keeps its direction
// Booleans are never numbers here, and numbers that are no finite values count as absent.
//
// Pure functions; any thread.

#ifndef QUILLDESK_IMPORT_JS_RECOGNISED_VALUES_H_
#define QUILLDESK_IMPORT_JS_RECOGNISED_VALUES_H_

#include "platform/kit/decimal.h"
#include "platform/kit/value.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace qd {

struct RecognisedTaxLine {
  Decimal rate;
  Decimal amount;
  friend bool operator==(const RecognisedTaxLine&, const RecognisedTaxLine&) = default;
};

struct RecognisedValues {
  std::optional<QString> content;
  std::optional<QString> senderFingerprint;  // present with content, possibly ""
  bool ocr = false;
  std::optional<QDateTime> date;
  std::optional<Decimal> gross;
  std::optional<Decimal> tax;  // 0 only where the reader states its zero tax
  // Each replaces the record's line of the same rate; lines of other rates stay.
  std::vector<RecognisedTaxLine> taxLines;
  std::optional<QString> iban;
  std::optional<QString> currencyCode;  // none: the record's default currency code
  bool credit = false;

  // The record's ocr flag after applying: yes when the answer says so, and yes when the
  // record was already marked, since the import marks a document whose text it recognised
  // itself before it applies the script's answer, which does not know of that.
  bool ocrFlag(bool recordOcr) const { return ocr || recordOcr; }
};

// What a tax of 0 means: recognition in a text finds a 0 where it found no tax, while an
// e-invoice states its 0 (the small-business rule, an intra-community supply).
enum class ZeroTax { unknown, stated };

// None, so that nothing is written, when there is no answer or its "info" is no object.
std::optional<RecognisedValues> recognisedValuesFromAnswer(const std::optional<Value>& answer,
                                                           ZeroTax zeroTax = ZeroTax::unknown);

// Still to come with the document records: writing the values into a DocumentSchema
// (importPopulateDocWithInfo:doc:) is, in this order: content and metaData when present;
// ocr := ocrFlag(ocr); date through setDayDate when present; gross; tax when present;
// qySetTaxDetailWithPercent:amount: per tax line; iban; currencyCode, or
// defaultCurrencyCode when none; credit when the answer says so. The record is not saved.

}  // namespace qd

#endif  // QUILLDESK_IMPORT_JS_RECOGNISED_VALUES_H_
