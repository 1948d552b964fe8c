// Runs work on a thread of its own while the test's main thread keeps its event loop
// running, as an import thread runs beside the program's main thread.

#ifndef QUILLDESK_TESTS_WEB_OFF_MAIN_H_
#define QUILLDESK_TESTS_WEB_OFF_MAIN_H_

#include <QTest>

#include <chrono>
#include <future>

namespace qd::test {

template <typename Work>
auto offMain(Work work) {
  std::future<decltype(work())> result = std::async(std::launch::async, std::move(work));
  QTest::qWaitFor([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 180000);
  return result.get();
}

}  // namespace qd::test

#endif  // QUILLDESK_TESTS_WEB_OFF_MAIN_H_
