#include "import/js/javascript_api.h"

#include "foundation/logger.h"
#include "foundation/main_thread.h"
#include "import/js/javascript_native_p.h"
#include "import/js/js_value_conversion_p.h"
#include "import/js/script_source_p.h"

#include <QEventLoop>
#include <QJSEngine>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Resources of a static library are registered by hand; outside the namespace, as the
// macro declares the registration function at the place of use.
static void initScriptResources() { Q_INIT_RESOURCE(import_scripts); }

namespace qd {
namespace {

constexpr int kBlockingTimeoutMilliseconds = 10 * 1000;

// Runs a function and tells a thrown value from a returned one: QJSValue::call answers
// both alike.
const char kInvokeSource[] = R"JS(
(function (target, args, name) {
  try {
    if (typeof target !== "function") throw new TypeError(name + " is not a function");
    return { threw: false, value: target.apply(undefined, args) };
  } catch (e) {
    return { threw: true, value: e };
  }
}))JS";

// Wraps the native objects in plain functions, so that a script may pass fewer arguments
// than the native methods declare.
const char kNativeLogSource[] = R"JS(
(function (receiver) {
  return function nativeLogInfo(level, origin, message) { receiver.log(level, origin, message); };
}))JS";
const char kCallbacksSource[] = R"JS(
(function (sink) {
  return [function (value) { sink.resolve(value); }, function (value) { sink.reject(value); }];
}))JS";

QString exceptionText(const QJSValue& exception) {
  if (exception.isUndefined() || exception.isNull()) return QStringLiteral("error");
  return exception.toString();
}

void logScriptException(const QString& text) { LumoLogger::log().warn(QStringLiteral("JS Error: ") + text); }

// Interrupts the engine when the deadline passes before the watchdog is stopped: a script
// caught in a loop never returns to the event loop, so no timer of its thread could.
class InterruptWatchdog {
 public:
  InterruptWatchdog(QJSEngine& engine, int milliseconds)
      : thread_([this, &engine, milliseconds] {
          std::unique_lock lock(mutex_);
          if (!stopped_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return stop_; })) {
            engine.setInterrupted(true);
            fired_ = true;
          }
        }) {}
  // True when it interrupted the engine.
  bool stop() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    stopped_.notify_one();
    thread_.join();
    return fired_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable stopped_;
  bool stop_ = false;   // guarded by mutex_
  bool fired_ = false;  // guarded by mutex_ until the thread is joined
  std::thread thread_;  // last: starts once the members above exist
};

// The answer as an object, else none.
std::optional<Value> objectAnswer(const Value& value) {
  if (!value.isObject()) return std::nullopt;
  return value;
}

}  // namespace

QString JavascriptError::description() const {
  return QStringLiteral("%1(%2)").arg(kind == Kind::Reject ? QStringLiteral("reject") : QStringLiteral("error"),
                                      text);
}

struct JavascriptApi::Impl {
  explicit Impl(const QString& clearName) : logReceiver(clearName) {}

  // The value a call gave, or the exception it raised (already logged).
  struct Invocation {
    bool threw = false;
    QJSValue value;
  };
  Invocation invoke(const QString& methodName, const QJSValueList& arguments);

  JavascriptLogReceiver logReceiver;  // before the engine, which refers to it
  QJSEngine engine;
  QJSValue invokeFunction;
  QJSValue makeCallbacks;
  int blockingTimeoutMilliseconds = kBlockingTimeoutMilliseconds;
  std::optional<JavascriptError> lastFailure;  // of the last blocking call
};

JavascriptApi::Impl::Invocation JavascriptApi::Impl::invoke(const QString& methodName,
                                                            const QJSValueList& arguments) {
  QJSValue argumentArray = engine.newArray(static_cast<uint>(arguments.size()));
  for (qsizetype i = 0; i < arguments.size(); ++i) argumentArray.setProperty(static_cast<quint32>(i), arguments[i]);
  const QJSValue target = engine.globalObject().property(methodName);
  const QJSValue outcome = invokeFunction.call({target, argumentArray, methodName});
  Invocation invocation;
  if (engine.isInterrupted()) {
    invocation = {true, QJSValue(QStringLiteral("Interrupted"))};
  } else if (!outcome.isObject()) {
    // Only when the wrapper itself could not run.
    invocation = {true, outcome};
  } else {
    invocation = {outcome.property(QStringLiteral("threw")).toBool(), outcome.property(QStringLiteral("value"))};
  }
  if (invocation.threw) logScriptException(exceptionText(invocation.value));
  return invocation;
}

QString JavascriptApi::defaultScriptFolder() { return QStringLiteral(":/scripts"); }

JavascriptApi::JavascriptApi(const QString& name, const std::optional<QString>& clearName,
                             const QString& scriptFolder)
    : impl_(std::make_unique<Impl>(clearName.value_or(name))) {
  static std::once_flag resourcesRegistered;
  std::call_once(resourcesRegistered, initScriptResources);

  QJSEngine& engine = impl_->engine;
  impl_->invokeFunction = engine.evaluate(QString::fromUtf8(kInvokeSource));
  impl_->makeCallbacks = engine.evaluate(QString::fromUtf8(kCallbacksSource));
  QJSEngine::setObjectOwnership(&impl_->logReceiver, QJSEngine::CppOwnership);
  engine.globalObject().setProperty(
      QStringLiteral("nativeLogInfo"),
      engine.evaluate(QString::fromUtf8(kNativeLogSource)).call({engine.newQObject(&impl_->logReceiver)}));

  QString error;
  const std::optional<QString> source = scriptSource(scriptFolder + QLatin1Char('/') + name + ".bin", &error);
  if (!source) {
    const QString line = QStringLiteral("Error: ") + error;
    // A warning only: standard output carries a command's result and nothing else.
    LumoLogger::log().warn(line);
    return;
  }
  // Only an exception fills the stack trace; a script whose last statement yields an
  // Error object has not failed.
  QStringList exceptionStack;
  const QJSValue result = engine.evaluate(*source, clearName.value_or(name), 1, &exceptionStack);
  if (!exceptionStack.isEmpty() || engine.isInterrupted()) logScriptException(exceptionText(result));
}

JavascriptApi::~JavascriptApi() = default;

const std::optional<JavascriptError>& JavascriptApi::lastFailure() const { return impl_->lastFailure; }

int JavascriptApi::blockingTimeoutMilliseconds() const { return impl_->blockingTimeoutMilliseconds; }

void JavascriptApi::setInterrupted(bool interrupted) { impl_->engine.setInterrupted(interrupted); }

void JavascriptApi::setBlockingTimeoutMilliseconds(int milliseconds) {
  impl_->blockingTimeoutMilliseconds = milliseconds;
}

std::optional<Value> JavascriptApi::call(const QString& methodName, const ValueArray& arguments) {
  QJSValueList scriptArguments;
  for (const Value& argument : arguments) scriptArguments.append(scriptValueFromValue(impl_->engine, argument));
  const Impl::Invocation invocation = impl_->invoke(methodName, scriptArguments);
  if (invocation.threw) return std::nullopt;
  return objectAnswer(valueFromScriptValue(invocation.value));
}

void JavascriptApi::callAsyncWithCompletionHandler(const QString& methodName, const ValueArray& arguments,
                                                   Completion completion) {
  QJSEngine& engine = impl_->engine;
  auto state = std::make_shared<JavascriptCallState>(std::move(completion));
  // newQObject hands an object without parent to the garbage collector.
  const QJSValue callbacks = impl_->makeCallbacks.call({engine.newQObject(new JavascriptCallSink(state))});
  QJSValueList scriptArguments{callbacks.property(0), callbacks.property(1)};
  for (const Value& argument : arguments) scriptArguments.append(scriptValueFromValue(engine, argument));
  const Impl::Invocation invocation = impl_->invoke(methodName, scriptArguments);
  if (invocation.threw) state->complete(JavascriptError{JavascriptError::Kind::Error, exceptionText(invocation.value)});
}

std::optional<Value> JavascriptApi::callBlockingReturningObject(const QString& methodName,
                                                                const ValueArray& arguments) {
  if (isMainThread()) {
    LumoLogger::log().warn(QStringLiteral("#js callBlockingReturningString should not be called on the main thread!"));
    impl_->lastFailure = JavascriptError{JavascriptError::Kind::Error, QStringLiteral("called on the main thread")};
    return std::nullopt;
  }
  // Shared with the completion, which may still run after this call has given up; the
  // event loop is reachable through it only while it runs.
  struct Slot {
    bool done = false;
    std::optional<Value> answer;
    std::optional<JavascriptError> failure;
    QEventLoop* loop = nullptr;
  };
  auto slot = std::make_shared<Slot>();
  const int timeout = impl_->blockingTimeoutMilliseconds;
  InterruptWatchdog watchdog(impl_->engine, timeout);

  callAsyncWithCompletionHandler(methodName, arguments, [slot](const Outcome& outcome) {
    if (const auto* value = std::get_if<Value>(&outcome)) {
      slot->answer = objectAnswer(*value);
    } else {
      slot->failure = std::get<JavascriptError>(outcome);
      const QString line = QStringLiteral("#js Error: ") + slot->failure->description();
      LumoLogger::log().warn(line);
    }
    slot->done = true;
    if (slot->loop != nullptr) slot->loop->quit();
  });
  if (!slot->done) {
    QEventLoop loop;
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
    slot->loop = &loop;
    loop.exec();
    slot->loop = nullptr;
  }
  if (watchdog.stop()) impl_->engine.setInterrupted(false);
  // A completion after the time limit finds the slot abandoned and is not used.
  if (!slot->done) {
    impl_->lastFailure = JavascriptError{JavascriptError::Kind::Error, QStringLiteral("time limit")};
    return std::nullopt;
  }
  impl_->lastFailure = slot->failure;
  return slot->answer;
}

}  // namespace qd
