// The import benchmarks' timed loop: each iteration imports the items in one batch into a
// new library, as the command line runs it.

#ifndef QUILLDESK_BENCH_BENCH_IMPORT_H_
#define QUILLDESK_BENCH_BENCH_IMPORT_H_

#include "import/module/vx_import.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace qd::bench {

// Times the batch only; the library's creation and closing are left out. Skips with an
// error when the library does not open or not every item was imported.
void importIntoNewLibraries(benchmark::State& state, const std::vector<ImportItem>& items);

}  // namespace qd::bench

#endif  // QUILLDESK_BENCH_BENCH_IMPORT_H_
