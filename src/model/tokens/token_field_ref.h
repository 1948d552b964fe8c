// A reference to a token field that does not own it and gives null once the field is gone.
//
// Token fields are widgets owned by their parent widgets, not by shared pointers, so a
// std::weak_ptr to the field itself is not available; a raw pointer alone would dangle when
// the field is destroyed while a token it showed (held by a template, a menu or a pasteboard)
// lives on. The reference therefore pairs the pointer with a weak pointer to the field's
// lifetime mark, which the field's destruction expires. Owning the field instead would keep a
// closed window's field alive through its own tokens (field -> template -> token -> field).
// Checking and using the pointer happen on the main thread, where the field is also
// destroyed, so nothing can end the field between the check and the use. Main thread only.

#ifndef QUILLDESK_MODEL_TOKENS_TOKEN_FIELD_REF_H_
#define QUILLDESK_MODEL_TOKENS_TOKEN_FIELD_REF_H_

#include <memory>

namespace qd {

class TokenField;

class TokenFieldRef {
 public:
  TokenFieldRef() = default;
  explicit TokenFieldRef(TokenField& field);

  // The field while it lives, else null.
  TokenField* get() const { return lifetime_.expired() ? nullptr : field_; }

 private:
  TokenField* field_ = nullptr;
  std::weak_ptr<const bool> lifetime_;
};

}  // namespace qd

#endif  // QUILLDESK_MODEL_TOKENS_TOKEN_FIELD_REF_H_
