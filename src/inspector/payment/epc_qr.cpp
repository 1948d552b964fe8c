/*
 * Turns a payment into the line-based text of a SEPA QR code and draws such a text as an image.
 * epcPayload() checks currency and amount before it builds the lines, and reports a refusal
 * through the optional error string. qrCodeImage() knows nothing of payments and encodes the bytes
 * it gets, so the caller must stop when there is no payload.
 */
#include "inspector/payment/epc_qr.h"

#include "inspector/payment/sepa_credit_transfer.h"

#include <QPainter>

#include <qrencode.h>

#include <memory>

namespace qd {

namespace {

constexpr int kNameLength = 70;
constexpr int kReasonLength = 69;
constexpr int kQuietZone = 4;

// One line of the payload: line breaks inside a value would shift every later field.
QString oneLine(const QString& text) {
  QString line = text;
  for (QChar& c : line) {
    if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) c = QLatin1Char(' ');
  }
  return line.trimmed();
}

}  // namespace

std::optional<QByteArray> epcPayload(const EpcPayment& payment, QString* error) {
  auto fail = [&](const QString& reason) -> std::optional<QByteArray> {
    if (error) *error = reason;
    return std::nullopt;
  };
  const QString currency = payment.currency.isEmpty() ? QStringLiteral("EUR") : payment.currency;
  if (currency != QLatin1String("EUR")) return fail(QStringLiteral("A SEPA QR code carries euros only."));
  // The range is tested on the same value that is written below, so the check and the printed
  // amount agree.
  const Decimal amount = payment.amount.twoDigits();
  if (amount.isNaN() || amount < Decimal::parse(u"0.01") || amount > Decimal::parse(u"999999999.99")) {
    return fail(QStringLiteral("A SEPA QR code carries amounts from 0.01 to 999999999.99 euros."));
  }
  const QStringList lines = {
      QStringLiteral("BCD"),
      QStringLiteral("002"),
      QStringLiteral("1"),
      QStringLiteral("SCT"),
      QString(),  // BIC: optional within the EEA
      oneLine(payment.recipient).left(kNameLength),
      compactIban(payment.iban),
      QStringLiteral("EUR") + amount.toFixed(2),
      QString(),  // purpose
      QString(),  // structured reference
      oneLine(payment.reason).left(kReasonLength),
  };
  return lines.join(QLatin1Char('\n')).toUtf8();
}

QImage qrCodeImage(const QByteArray& payload, int moduleSize) {
  // Version 0 lets the library choose the smallest symbol that holds the data.
  const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
      QRcode_encodeData(static_cast<int>(payload.size()), reinterpret_cast<const unsigned char*>(payload.constData()),
                        0, QR_ECLEVEL_M),
      &QRcode_free);
  if (!code) return {};
  // The quiet zone counts on both sides: 21 modules become 29, or 174 pixels at 6 pixels each.
  const int modules = code->width + 2 * kQuietZone;
  QImage image(modules * moduleSize, modules * moduleSize, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  for (int y = 0; y < code->width; ++y) {
    for (int x = 0; x < code->width; ++x) {
      // The lowest bit of each byte is the colour; the higher bits describe the module's role and
      // are masked off.
      if (code->data[y * code->width + x] & 1) {
        painter.fillRect((x + kQuietZone) * moduleSize, (y + kQuietZone) * moduleSize, moduleSize, moduleSize, Qt::black);
      }
    }
  }
  return image;
}

}  // namespace qd
