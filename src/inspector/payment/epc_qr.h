// The EPC QR code ("girocode", EPC069-12) of a SEPA credit transfer, which banking apps on
// phones scan: service tag BCD, version 002, UTF-8, SCT, no BIC, the creditor's name (70
// characters at most), the compact IBAN, "EUR" and the amount, the reason as remittance text.
// The code carries euros only.

#ifndef QUILLDESK_INSPECTOR_PAYMENT_EPC_QR_H_
#define QUILLDESK_INSPECTOR_PAYMENT_EPC_QR_H_

#include "platform/kit/decimal.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

namespace qd {

struct EpcPayment {
  QString currency;
  Decimal amount;
  QString recipient;
  QString iban;
  QString reason;  // cut to 69 characters
};

// The payload; none, with the reason, for another currency or an amount outside
// 0.01 to 999999999.99.
std::optional<QByteArray> epcPayload(const EpcPayment& payment, QString* error = nullptr);
// The code of the payload, level M, black on white with a quiet zone of four modules,
// `moduleSize` pixels a module; a null image when the payload does not fit a code.
QImage qrCodeImage(const QByteArray& payload, int moduleSize = 6);

}  // namespace qd

#endif  // QUILLDESK_INSPECTOR_PAYMENT_EPC_QR_H_
