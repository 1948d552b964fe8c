// The sample object that stands in for a document when a template is previewed and when a
// token's option menu shows what each option prints.
//
// Read on the main thread for the current library's values; elsewhere they read as without
// library.

#ifndef QUILLDESK_MODEL_TOKENS_TOKEN_SAMPLE_H_
#define QUILLDESK_MODEL_TOKENS_TOKEN_SAMPLE_H_

#include "platform/kit/value.h"

#include <cstdint>

namespace qd {

// The eighteen sample values: dates now, gross 119.00, net 100.00, tax 19.00, a fresh uid,
// "EUR", the tags tag1 to tag3, the reference counter, translated titles and "123" as name.
ValueObject tokenSample();
// The current library's sReferenceCounter; 0 without library.
int64_t currentReferenceCounter();
// The current library's currency code; "EUR" without library or currency.
QString currentLibraryCurrencyCode();

}  // namespace qd

#endif  // QUILLDESK_MODEL_TOKENS_TOKEN_SAMPLE_H_
