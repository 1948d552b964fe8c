/*
 * Zero-pads a random 32-bit number, so 0x2C07 gives "00002C07".
 */
#include "platform/kit/short_id.h"

#include <QRandomGenerator>

namespace qd {

QString uidShort() {
  return QStringLiteral("%1").arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0')).toUpper();
}

}  // namespace qd
