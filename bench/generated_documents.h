// The documents of a library made by the seeded generator (tests/support/library_generator.h)
// as document JSON objects: what the JSON import benchmarks import.

#ifndef QUILLDESK_BENCH_GENERATED_DOCUMENTS_H_
#define QUILLDESK_BENCH_GENERATED_DOCUMENTS_H_

#include "platform/kit/value.h"

namespace qd::bench {

// The same `count` documents on every run, with 400 contacts and 30 categories.
ValueArray generatedDocumentObjects(int count);

}  // namespace qd::bench

#endif  // QUILLDESK_BENCH_GENERATED_DOCUMENTS_H_
