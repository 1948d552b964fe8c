#!/usr/bin/env bash
# Builds the foundation tests with the thread sanitizer (the tsan preset) and runs the
# tests of the queues and threading utilities; any sanitizer report fails the run.
# Usage: scripts/tsan.sh [ctest arguments...]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="${QUILLDESK_TSAN_BUILD_DIR:-$top/build/tsan}"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread
cmake --build "$build" --target foundation_tests --parallel "$(nproc)"
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
queue_tests='^(SerialQueue|MainThread|MainThreadNames|OperationQueue|NotificationCenter|QYDebouncer|QYThreadSafeDictionary|QYAsyncBlockOperation|VXProcess|VXRegex)\.'
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 300 -L foundation -R "$queue_tests" "$@"
