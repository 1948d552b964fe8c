#include "import/module/import_concurrency.h"

#include <gtest/gtest.h>

namespace qd {
namespace {

constexpr int64_t kGiB = 1024LL * 1024 * 1024;

TEST(ImportConcurrency, CoresAndHalfTheMemoryBoundTheImportsSideBySide) {
  struct Case {
    int cores;
    int64_t memory;
    int imports;
  };
  const Case cases[] = {
      {16, 64 * kGiB, 16},                               // the cores bound a large machine
      {4, 64 * kGiB, 4},   {16, 4 * kGiB, 6},            // half of 4 GiB holds six peaks of 320 MiB
      {16, 2 * kGiB, 3},   {8, 256LL * 1024 * 1024, 1},  // always one
      {0, 64 * kGiB, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(importsSideBySide(c.cores, c.memory), c.imports) << c.cores << " " << c.memory;
}

}  // namespace
}  // namespace qd
