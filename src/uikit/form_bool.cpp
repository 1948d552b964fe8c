/*
 * Reads a variant as a switch by its type; outside booleans and texts, whatever has no nonzero
 * number, an invalid variant included, is off.
 */
#include "uikit/form_bool.h"

#include "platform/kit/value_text.h"

namespace qd {

bool formBool(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Bool:
      return value.toBool();
    case QMetaType::QString:
    case QMetaType::QByteArray:
      return boolValue(Value(value.toString()));
    default:
      return value.toDouble() != 0;
  }
}

}  // namespace qd
