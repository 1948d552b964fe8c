// Holds a thread at a chosen log line, to stop a background run at a known point.

#ifndef QUILLDESK_TESTS_SUPPORT_LOG_GATE_H_
#define QUILLDESK_TESTS_SUPPORT_LOG_GATE_H_

#include <QString>

#include <memory>

namespace qd::testing {

// Holds the first thread that logs a line starting with prefix, inside the log call, until
// open() or the destructor; a thread that reaches a held point of a run stops there.
class LogGate {
 public:
  explicit LogGate(const QString& prefix);
  ~LogGate();
  LogGate(const LogGate&) = delete;
  LogGate& operator=(const LogGate&) = delete;

  // True once a thread is held (false after timeoutMs without one).
  bool waitUntilHeld(int timeoutMs) const;
  void open();

 private:
  struct State;
  std::shared_ptr<State> state_;
  int handlerId_;
};

}  // namespace qd::testing

#endif  // QUILLDESK_TESTS_SUPPORT_LOG_GATE_H_
