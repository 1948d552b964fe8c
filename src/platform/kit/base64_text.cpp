#include "platform/kit/base64_text.h"

namespace qd {

std::optional<QByteArray> dataFromCanonicalBase64(QString text) {
  text.replace(QLatin1Char(' '), QLatin1Char('+'));
  text.replace(QLatin1Char('-'), QLatin1Char('+')).replace(QLatin1Char('_'), QLatin1Char('/'));
  while (text.endsWith(QLatin1Char('='))) text.chop(1);
  const qsizetype remainder = text.size() % 4;
  // One character beyond a group of four carries fewer than 8 bits: no base64 ends so.
  if (remainder == 1) return std::nullopt;
  if (remainder > 0) text.append(QString(4 - remainder, QLatin1Char('=')));
  QByteArray::FromBase64Result decoded =
      QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return std::nullopt;
  return std::move(decoded.decoded);
}

}  // namespace qd
