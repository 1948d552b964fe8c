/*
 * Brings recognition output, given as JSON, and a document's expected values into the same form, a
 * map of short texts under the same seven keys, so that two maps can be compared field by field.
 * Both directions share the rate formatting and the "-" for a missing value. Amounts are formatted
 * only on the JSON side, because the corpus already stores them as text with two decimals. A key
 * or format changed in one function has to change in the other, or every document would mismatch.
 */
#include "corpus_fields.h"

#include <QJsonArray>

namespace qd::test {

namespace {

// Fixed notation with two decimals gives the corpus's spelling: 1487.5 becomes "1487.50". A
// missing key, null or a string is no double and gives "-", while a real zero gives "0.00", so the
// two stay distinct.
std::string money(const QJsonValue& value) {
  return value.isDouble() ? QString::number(value.toDouble(), 'f', 2).toStdString() : "-";
}

// General notation with six significant digits drops trailing zeros and binary noise: 19.0 becomes
// "19", 8.1 stays "8.1" and 8.875 stays "8.875".
std::string rate(double value) { return QString::number(value, 'g', 6).toStdString(); }

}  // namespace

// Looking up an absent key in the const object yields an undefined value, so the type checks below
// also cover missing fields.
FieldTexts recognisedTexts(const QJsonObject& info) {
  FieldTexts t;
  // Only presence is tested here. A date that is present but not a whole number becomes "0" rather
  // than "-", so it still shows up as a wrong value.
  t.fields["date"] = info.contains("date") ? std::to_string(info["date"].toInteger()) : "-";
  t.fields["gross"] = money(info["gross"]);
  t.fields["tax"] = money(info["tax"]);
  std::string rates;
  if (info["taxRate"].isDouble()) rates = rate(info["taxRate"].toDouble());
  // Each element is a pair of rate and amount. The two-rate invoice gives "19:19.00 7:14.00". The
  // array's order is kept, so the same rates in another order count as a mismatch; the corpus
  // lists the highest first.
  for (const QJsonValue& line : info["taxes"].toArray()) {
    rates += (rates.empty() ? "" : " ") + rate(line[0].toDouble()) + ":" + money(line[1]);
  }
  t.fields["rates"] = rates.empty() ? "-" : rates;
  t.fields["iban"] = info["iban"].isString() ? info["iban"].toString().toStdString() : "-";
  t.fields["currency"] = info["currency"].isString() ? info["currency"].toString().toStdString() : "-";
  // An absent flag and an explicit false read the same.
  t.fields["credit"] = info["credit"].toBool() ? "credit" : "-";
  return t;
}

// Mirrors recognisedTexts key by key. A single rate stands alone, as in "19", and several become
// rate:amount pairs separated by spaces, so finding one rate where several are expected shows up
// in the text.
FieldTexts expectedTexts(const ExpectedFeatures& e) {
  FieldTexts t;
  t.fields["date"] = e.date ? std::to_string(*e.date) : "-";
  t.fields["gross"] = e.gross ? e.gross->toStdString() : "-";
  t.fields["tax"] = e.tax ? e.tax->toStdString() : "-";
  std::string rates = e.taxRate ? rate(*e.taxRate) : "";
  for (const auto& [r, amount] : e.taxes) rates += (rates.empty() ? "" : " ") + rate(r) + ":" + amount.toStdString();
  t.fields["rates"] = rates.empty() ? "-" : rates;
  t.fields["iban"] = e.iban ? e.iban->toStdString() : "-";
  // Currency is not optional in the corpus, so there is no "-" for it here.
  t.fields["currency"] = e.currency.toStdString();
  t.fields["credit"] = e.credit ? "credit" : "-";
  return t;
}

}  // namespace qd::test
