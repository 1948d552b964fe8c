// What a token's option menu needs of the token field that shows the token: the template the
// field shows, a way to show a new one, and the record attribute (if any) the field's value is
// bound to, where the template is stored as serialised text.
//
// Token fields implement TokenField; tokens keep a TokenFieldRef to the field that last asked
// for their menu (token_field_ref.h). Main thread only.

#ifndef QUILLDESK_MODEL_TOKENS_TOKEN_FIELD_H_
#define QUILLDESK_MODEL_TOKENS_TOKEN_FIELD_H_

#include "model/tokens/token_field_ref.h"
#include "model/tokens/token_template.h"
#include "platform/store/record.h"

#include <QString>

#include <memory>
#include <optional>

namespace qd {

// The model value a token field's value is bound to: keyPath is a key that the record's
// setValue accepts (a stored attribute, or a computed key with a setter).
struct TokenFieldBinding {
  RecordPtr record;
  QString keyPath;
};

class TokenField {
 public:
  TokenField() = default;
  virtual ~TokenField() = default;
  // A copy would share the original's lifetime mark, so references to the copy would not
  // notice when it goes away.
  TokenField(const TokenField&) = delete;
  TokenField& operator=(const TokenField&) = delete;

  // The template the field shows.
  virtual Template templateValue() const = 0;
  // Shows a template; the field redraws its tokens from it.
  virtual void setTemplateValue(const Template& elements) = 0;
  // Where the field's value is stored; none for a field without binding.
  virtual std::optional<TokenFieldBinding> valueBinding() const { return std::nullopt; }

 private:
  friend class TokenFieldRef;
  // Lives exactly as long as the field; references watch it through weak pointers.
  std::shared_ptr<const bool> lifetime_ = std::make_shared<const bool>(true);
};

}  // namespace qd

#endif  // QUILLDESK_MODEL_TOKENS_TOKEN_FIELD_H_
