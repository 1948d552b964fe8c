// Value transformers: how the interface shows a stored value (forward) and reads a typed
// text back into a stored value (reverse). Bindings and text fields name a transformer by
// its class name; code formats single values with transformedValue<T>().
//
// They live beside the import's finders because reading dates and amounts falls back on
// them; the finders need nothing of the transformers.
//
// Transformers hold no state that changes after creation, apart from lazily made
// formatters; use an instance from one thread at a time (the interface's main thread).

#ifndef QUILLDESK_IMPORT_TRANSFORMERS_VX_VALUE_TRANSFORMER_H_
#define QUILLDESK_IMPORT_TRANSFORMERS_VX_VALUE_TRANSFORMER_H_

#include <QString>
#include <functional>
#include <memory>

#include "platform/kit/value.h"

namespace qd {

class VXValueTransformer {
 public:
  virtual ~VXValueTransformer() = default;

  // Stored value to shown value. Never fails: unsuitable values give an empty or missing result.
  virtual Value transformedValue(const Value& value) const = 0;
  // Typed value to stored value; missing when the transformer reads nothing back.
  virtual Value reverseTransformedValue(const Value& value) const { return Value(); }
  virtual bool allowsReverseTransformation() const { return false; }
};

// The transformer of that class name ("VXAmountTransformer"), or nullptr for an unknown name.
// The built-in ones are always known; subsystems above this one add theirs at start.
std::unique_ptr<VXValueTransformer> valueTransformerForName(const QString& className);
// Makes the transformer of a class name known, replacing an earlier registration of that name.
void registerValueTransformer(const QString& className, std::function<std::unique_ptr<VXValueTransformer>()> factory);

// Formats one value with a new instance of T, as code outside bindings does.
template <typename T>
Value transformedValue(const Value& value) {
  return T().transformedValue(value);
}

}  // namespace qd

#endif  // QUILLDESK_IMPORT_TRANSFORMERS_VX_VALUE_TRANSFORMER_H_
