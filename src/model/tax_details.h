// The tax lines of a document: the amount of tax at each rate, kept in `taxDetailsJson` as
// one compact JSON object from the rate key (qyKeyForTaxRate: 19, 5.5) to the amount as a
// plain decimal number, its keys in the JSON writer's sorted order. Equal lines give equal
// bytes, so a rewrite with the same lines is no change for sync. Amounts are Decimals from
// the stored text to the sum; nothing passes through double.
//
// Every writer of tax lines goes through here; sync applies incoming lines one rate at a
// time with qySetTaxDetailWithPercent. `tax`, the document's total, follows the lines only
// when a writer calls qyTaxUpdateSum (setTaxForRate does).
//
// Unset, "{}" and unreadable text all read as no lines; unreadable text stays stored until
// the next write replaces it. Nothing is cached. Used on the document's context queue.

#ifndef QUILLDESK_MODEL_TAX_DETAILS_H_
#define QUILLDESK_MODEL_TAX_DETAILS_H_

#include "model/document_schema.h"
#include "platform/store/property_table.h"

#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace qd {

// Rate key to the amount at that rate.
using TaxAmountMap = std::map<QString, Decimal>;

// One tax line as views and exports show it: the rate read from its key (0 for a key that
// is no number) and the amount rounded to cents.
class TaxDetail {
 public:
  TaxDetail(double percent, const Decimal& amount) : percent_(percent), amount_(amount) {}
  double percent() const { return percent_; }
  const Decimal& amount() const { return amount_; }

 private:
  double percent_;
  Decimal amount_;
};

// The stored lines; empty, after the warning "Error decoding tax details: ...", when the
// text is no JSON object of numbers.
TaxAmountMap qyTaxDetailsObject(const DocumentSchema& document);
// The same of a stored taxDetailsJson value, read on any thread (a snapshot's copy).
TaxAmountMap taxDetailsOfStoredValue(const Value& stored);
// Stores the lines ("{}" for none). A NaN amount cannot be written: the attribute keeps its
// value after the warning "Error encoding tax details: ...".
void setQyTaxDetailsObject(DocumentSchema& document, const TaxAmountMap& lines);
// One line per stored key, in key order.
std::vector<TaxDetail> qyTaxDetailsList(const DocumentSchema& document);

// Sets the rate's line to the amount exactly as given, or removes it without amount. The
// attribute is rewritten in every case; `tax` is not touched.
void qySetTaxDetailWithPercent(DocumentSchema& document, double rate, const std::optional<Decimal>& amount);
void removeAllTaxValues(DocumentSchema& document);
// Replaces every line by the one of this rate (none without amount), then updates `tax`.
void setTaxForRate(DocumentSchema& document, const std::optional<Decimal>& amount, double rate);
// `tax` := the sum of the listed (rounded) amounts; 0 without lines.
void qyTaxUpdateSum(DocumentSchema& document);
// The stored amount of the rate, unrounded; negated when `signedAmount` is set and the
// document is no credit. The rate is looked up by its shortest text (19, 5.5).
std::optional<Decimal> taxForRate(const DocumentSchema& document, double rate, bool signedAmount = false);

// Adds qyTaxDetailsObject (an object of amounts) and qyTaxDetailsList (an array of
// {"percent", "amount"}) to the document's property table, both following taxDetailsJson.
void addTaxDetailProperties(PropertyTable& table);

}  // namespace qd

#endif  // QUILLDESK_MODEL_TAX_DETAILS_H_
