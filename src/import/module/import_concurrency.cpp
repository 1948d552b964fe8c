#include "import/module/import_concurrency.h"

#include <unistd.h>

#include <QThread>
#include <algorithm>

namespace qd {

int importsSideBySide(int cores, int64_t physicalBytes) {
  const int64_t byMemory = physicalBytes / 2 / kImportPeakBytes;
  return static_cast<int>(std::max<int64_t>(1, std::min<int64_t>(std::max(cores, 1), byMemory)));
}

int importsSideBySide() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  // Without an answer the memory bounds nothing; the cores still do.
  const int64_t physical = pages > 0 && pageSize > 0 ? int64_t(pages) * pageSize : INT64_MAX;
  return importsSideBySide(QThread::idealThreadCount(), physical);
}

}  // namespace qd
