/*
 * Turns item lists into stable JSON bytes and back; a parse failure gives an empty list, without
 * its error.
 */
#include "foundation/pasteboard_items.h"

#include "foundation/json.h"

namespace qd {

QByteArray encodePasteboardItems(const ValueArray& items) { return stableJSONBytes(Value(items)); }

ValueArray decodePasteboardItems(const QByteArray& data) {
  std::optional<Value> parsed = parseJSON(data);
  if (!parsed || !parsed->isArray()) return {};
  return parsed->toArray();
}

}  // namespace qd
