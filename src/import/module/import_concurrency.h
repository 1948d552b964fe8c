// How many imports run side by side: one per core, and no more than half the machine's
// memory holds at the peak of one import (a scan being decoded, recognised and written).

#ifndef QUILLDESK_IMPORT_MODULE_IMPORT_CONCURRENCY_H_
#define QUILLDESK_IMPORT_MODULE_IMPORT_CONCURRENCY_H_

#include <cstdint>

namespace qd {

// What one import of a multi-page scan holds at its peak, with its recognition and script
// engines: 16 five-page A4 scans imported 15 side by side peaked at 4.6 GB.
constexpr int64_t kImportPeakBytes = 320LL * 1024 * 1024;

// The number for this many cores and this much physical memory: at least 1.
int importsSideBySide(int cores, int64_t physicalBytes);

// The number for this machine.
int importsSideBySide();

}  // namespace qd

#endif  // QUILLDESK_IMPORT_MODULE_IMPORT_CONCURRENCY_H_
