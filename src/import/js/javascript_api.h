// JavascriptApi: runs one of the program's scripts in a JavaScript engine of its own and
// calls the script's top-level functions. The feature, e-invoice and sample-data
// interfaces derive from it and name the script they load.
//
// Calling conventions. A synchronous function returns its answer. An asynchronous one
// receives a resolve and a reject function first, then the caller's arguments, and calls
// one of the two, at once or from a promise reaction; its return value is ignored. Every
// script can log through the global function nativeLogInfo(level, origin, message), which
// exists before the script is evaluated.
//
// Failures never throw: the engine's exceptions are logged ("JS Error: ...") and a call
// gives no answer.
//
// Threads: an instance belongs to the thread that creates it; its engine, its calls and the
// completions of asynchronous calls all run there, one call at a time. Only
// setInterrupted may be called from any thread. Instances on different threads are
// independent; only the script texts are shared.

#ifndef QUILLDESK_IMPORT_JS_JAVASCRIPT_API_H_
#define QUILLDESK_IMPORT_JS_JAVASCRIPT_API_H_

#include "platform/kit/value.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace qd {

// How an asynchronous call failed.
struct JavascriptError {
  enum class Kind {
    Error,   // the engine raised an exception; text is its text ("error" when it has none)
    Reject,  // the script called reject; text is the text of the value it passed
  };
  Kind kind = Kind::Error;
  QString text;

  // "error(<text>)" or "reject(<text>)".
  QString description() const;
};

class JavascriptApi {
 public:
  // The resource folder the shipped scripts are compiled into.
  static QString defaultScriptFolder();

  // Loads the script of the resource `name` (file "<name>.bin" in the folder) into a new
  // engine. clearName names the script in its log lines (the resource name when absent).
  // A resource that cannot be read or inflated is reported on stdout and in the log as
  // "Error: <reason>"; the instance then exists without script, and every call fails as
  // a call of an undefined function.
  JavascriptApi(const QString& name, const std::optional<QString>& clearName,
                const QString& scriptFolder = defaultScriptFolder());
  virtual ~JavascriptApi();
  JavascriptApi(const JavascriptApi&) = delete;
  JavascriptApi& operator=(const JavascriptApi&) = delete;

  // Success carries the value the script passed to resolve, converted; failure the error.
  using Outcome = std::variant<Value, JavascriptError>;
  using Completion = std::function<void(const Outcome& outcome)>;

  // Starts the asynchronous function. The completion runs at most once, on this thread:
  // during the call when the script answers at once or throws, else from a promise
  // reaction while this thread's event loop runs. It never runs after the instance is gone.
  virtual void callAsyncWithCompletionHandler(const QString& methodName, const ValueArray& arguments,
                                              Completion completion);

  // Calls the asynchronous function and waits for its answer, for at most 10 seconds,
  // running this thread's event loop meanwhile (promise reactions are events of the
  // thread). The answer when it is an object, else none; none after a rejection, an
  // exception or the time limit, where a script still running is interrupted. Refuses the
  // main thread, which must not wait on a script: none at once, the script not called.
  virtual std::optional<Value> callBlockingReturningObject(const QString& methodName,
                                                           const ValueArray& arguments);

  // Why the last blocking call gave no answer: the script's rejection or exception, or the
  // text "time limit" when it ran out of time; none when it answered.
  const std::optional<JavascriptError>& lastFailure() const;

  // Calls the synchronous function; its answer when it is an object, else none.
  virtual std::optional<Value> call(const QString& methodName, const ValueArray& arguments);

  // Stops (true) a script that is running, from any thread; further script code fails
  // until it is set back to false. The blocking call does this itself at its time limit.
  void setInterrupted(bool interrupted);

  // The time limit of the blocking call; tests shorten it.
  void setBlockingTimeoutMilliseconds(int milliseconds);
  int blockingTimeoutMilliseconds() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qd

#endif  // QUILLDESK_IMPORT_JS_JAVASCRIPT_API_H_
