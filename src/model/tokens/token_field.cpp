/*
 * Pairs a token field's address with its lifetime mark when a reference is made.
 */
#include "model/tokens/token_field.h"

namespace qd {

TokenFieldRef::TokenFieldRef(TokenField& field) : field_(&field), lifetime_(field.lifetime_) {}

}  // namespace qd
