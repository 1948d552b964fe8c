// Currency codes of documents: the process-wide default currency of the open library and
// the normalisation of codes that users and the recognition type in.
//
// Thread-safe: the default code is written by the library document on the main thread and
// read by documents in any context.

#ifndef QUILLDESK_MODEL_CURRENCY_H_
#define QUILLDESK_MODEL_CURRENCY_H_

#include <QHash>
#include <QString>

#include <optional>

namespace qd {

inline const QString kFallbackCurrencyCode = QStringLiteral("USD");

// The default currency of the open library: "USD" until a library has finished loading and
// again after it closed.
QString defaultCurrencyCode();
void setDefaultCurrencyCode(const QString& code);
void resetDefaultCurrencyCode();

// Lower-case aliases ("euro", "€", "us$", ...) to their ISO 4217 codes; built once.
const QHash<QString, QString>& currencyCodeAliases();

struct NormalizedCurrencyCode {
  QString code;
  bool fromAlias = false;  // the input was an alias, not a code
};
// The code stored for a typed currency: none gives the default code; an alias its code;
// anything else its own letters in upper case ("xyz" is kept as "XYZ").
NormalizedCurrencyCode normalizeCurrencyCode(const std::optional<QString>& input);

}  // namespace qd

#endif  // QUILLDESK_MODEL_CURRENCY_H_
