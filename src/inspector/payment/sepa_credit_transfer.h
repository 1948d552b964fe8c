// SEPA credit-transfer files (pain.001): one payment filled into the template of the library's
// region, the EU one (pain.001.001.03) or, for libraries in Swiss francs, the Swiss one
// (pain.001.001.09). Every value is put in once, in one pass over the template, so a value
// that looks like a placeholder ("__REASON__" as a contact's name) stays that text; values are
// escaped for XML, cut to the length their element takes, IBANs compact and upper case. A
// debtor BIC that is empty or not of BIC form gives the IBAN-only form of the debtor's bank,
// since an empty BIC element fails the schema.

#ifndef QUILLDESK_INSPECTOR_PAYMENT_SEPA_CREDIT_TRANSFER_H_
#define QUILLDESK_INSPECTOR_PAYMENT_SEPA_CREDIT_TRANSFER_H_

#include "platform/kit/decimal.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace qd {

struct SepaTransfer {
  Decimal amount;
  QString currency;  // ISO 4217
  QString creditorName;
  QString creditorIban;
  QString debitorName;
  QString debitorIban;
  std::optional<QString> debitorBic;
  std::optional<QString> reason;
  QDateTime now;
};

enum class SepaRegion { EU, CH };

// The template of the region; none when the resource is missing.
std::optional<QString> sepaTemplate(SepaRegion region);
// The file text; ids come from newId (a fresh uid for each of the four ids).
QString fillSepaTemplate(const QString& templateText, const SepaTransfer& transfer,
                         const std::function<QString()>& newId);
// An IBAN without blanks or other separators, upper case.
QString compactIban(const QString& iban);
// Text as XML character data: markup characters escaped, characters XML 1.0 cannot hold dropped.
QString xmlEscaped(const QString& text);

}  // namespace qd

#endif  // QUILLDESK_INSPECTOR_PAYMENT_SEPA_CREDIT_TRANSFER_H_
