/*
 * Runs small scripts through JavascriptApi and checks what comes back, what is logged and when
 * completions arrive. Scripts are written as compressed resources into a temporary folder, from
 * which an instance loads and runs one when it is made. Functions are then called in three ways:
 * directly for an object, blocking on a worker thread until the script resolves or rejects, or
 * asynchronously with a handler. LogCapture has to exist before the step whose log lines are
 * checked.
 */
#include "import/js/javascript_api.h"

#include "platform/kit/log.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "script_test_support.h"

namespace qd {
namespace {

using test::LogCapture;
using test::ScriptFolder;

// Import operations call scripts on threads of their own; the engine belongs to the
// thread that makes the instance.
void onWorkerThread(const std::function<void()>& work) {
  // The join makes it safe for the work to capture the test's locals by reference, and the checks
  // inside it are finished before the test goes on.
  std::thread worker(work);
  worker.join();
}

// The functions taking resolve and reject serve the blocking and asynchronous calls, the others
// the direct ones. The global calls shows whether a function ran at all, and pending keeps a
// resolve function beyond the call that supplied it. The last statement runs at load, so making an
// instance already logs a line.
const char kScript[] = R"JS(
var calls = 0;
function answer(a, b) { calls++; return { flag: true, one: 1, half: 0.5, text: "t", list: [1, [true]], sum: a + b,
                                          nothing: null, skipped: undefined, fn: function () {} }; }
function text() { return "text"; }
function number() { return 42; }
function nothingAtAll() {}
function throws() { throw new TypeError("bad input"); }
function callCount() { return { calls: calls }; }
function immediate(resolve, reject, value) { calls++; resolve({ value: value }); }
function twoHops(resolve, reject, value) {
  calls++;
  Promise.resolve(value).then(function (v) { return v * 2; }).then(function (v) { resolve({ value: v }); });
}
function rejects(resolve, reject) { Promise.resolve().then(function () { reject("no invoice data"); }); }
function throwsAsync(resolve, reject) { null.property; }
function resolvesText(resolve) { resolve("not an object"); }
var pending = null;
function never(resolve) { pending = resolve; }
function finishPending() { if (pending) pending({ late: true }); return { finished: pending !== null }; }
function spins(resolve) { for (;;) {} }
function spinsLater(resolve) { Promise.resolve().then(function () { for (;;) {} }); }
nativeLogInfo(4, "loader.js", "loading");
)JS";

class JavascriptApiTest : public ::testing::Test {
 protected:
  JavascriptApiTest() { folder_.add(QStringLiteral("dump09"), kScript); }
  std::unique_ptr<JavascriptApi> makeApi() const {
    return std::make_unique<JavascriptApi>(QStringLiteral("dump09"), QStringLiteral("js-test"), folder_.path());
  }
  ScriptFolder folder_;
};

TEST_F(JavascriptApiTest, SynchronousAnswerKeepsBooleansApartFromNumbers) {
  // The sum is 2 + 0.5 = 2.5. The expected object has no skipped and no fn, because undefined and
  // function members are left out, while a null member stays as a null value. In the list, true
  // must stay a boolean and not become 1.
  std::optional<Value> answer = makeApi()->call(QStringLiteral("answer"), {Value(2), Value(0.5)});
  ASSERT_TRUE(answer);
  const Value expected{{"flag", true},
                       {"one", Value(1)},
                       {"half", Value(0.5)},
                       {"text", "t"},
                       {"list", Value(ValueArray{Value(1), Value(ValueArray{Value(true)})})},
                       {"sum", Value(2.5)},
                       {"nothing", Value::null()}};
  EXPECT_EQ(*answer, expected);
}

TEST_F(JavascriptApiTest, SynchronousAnswerThatIsNoObjectGivesNothing) {
  auto api = makeApi();
  // A string, a number and undefined are valid results for a script, so they give no value but log
  // no error either.
  for (const char* function : {"text", "number", "nothingAtAll"}) {
    LogCapture log;
    EXPECT_FALSE(api->call(QString::fromLatin1(function), {})) << function;
    EXPECT_TRUE(log.startingWith("JS Error: ").empty()) << function;
  }
}

TEST_F(JavascriptApiTest, ExceptionOrUndefinedFunctionIsLoggedAndGivesNothing) {
  auto api = makeApi();
  const struct {
    const char* function;
    const char* logged;
  } cases[] = {{"throws", "JS Error: TypeError: bad input"}, {"noSuchFunction", "JS Error: TypeError: noSuchFunction is not a function"}};
  for (const auto& c : cases) {
    // A new capture for each case keeps the count of one error line from including the case
    // before.
    LogCapture log;
    EXPECT_FALSE(api->call(QString::fromLatin1(c.function), {})) << c.function;
    ASSERT_EQ(log.startingWith("JS Error: ").size(), 1u) << c.function;
    EXPECT_TRUE(log.startingWith("JS Error: ")[0].message.startsWith(QString::fromLatin1(c.logged)))
        << log.startingWith("JS Error: ")[0].message.toStdString();
  }
}

TEST_F(JavascriptApiTest, ScriptLogsThroughNativeLogInfoUnderItsClearName) {
  // The capture starts before the instance is made, since the script logs while it is being
  // loaded.
  LogCapture log;
  auto api = makeApi();
  const auto lines = log.startingWith("loading");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, 4);
  EXPECT_EQ(lines[0].file, "loader.js");
  EXPECT_EQ(lines[0].context, QStringLiteral("loader.js"));
  EXPECT_EQ(lines[0].function, "js-test");
  // A script's log call has no source line to offer, and -1 marks that.
  EXPECT_EQ(lines[0].line, -1);
}

TEST(JavascriptApi, NativeLogInfoNeedsANumberLevelOriginAndMessage) {
  ScriptFolder folder;
  // Of the four calls just the first is accepted, its level cut from 16.9 to 16. A level given as
  // text, a missing message and NaN as the level each produce no line.
  folder.add(QStringLiteral("log"), R"JS(
    nativeLogInfo(16.9, "a.js", "truncated level");
    nativeLogInfo("4", "a.js", "level as text");
    nativeLogInfo(4, "a.js");
    nativeLogInfo(NaN, "a.js", "no level");
  )JS");
  LogCapture log;
  JavascriptApi api(QStringLiteral("log"), std::nullopt, folder.path());
  ASSERT_EQ(log.startingWith("truncated level").size(), 1u);
  EXPECT_EQ(log.startingWith("truncated level")[0].level, 16);
  // Without a clear name the resource name stands in.
  EXPECT_EQ(log.startingWith("truncated level")[0].function, "log");
  EXPECT_TRUE(log.startingWith("level as text").empty());
  EXPECT_TRUE(log.startingWith("no level").empty());
  int fromScript = 0;
  // Counting by origin also catches the call without a message, which has no text to search for.
  for (const auto& line : log.lines()) fromScript += line.file == "a.js";
  EXPECT_EQ(fromScript, 1);
}

TEST(JavascriptApi, ResourceThatIsNoCompressedDataGivesOneErrorLineAndNoAnswers) {
  ScriptFolder folder;
  folder.addRaw(QStringLiteral("plain"), "function f() { return {}; }");
  LogCapture log;
  JavascriptApi api(QStringLiteral("plain"), std::nullopt, folder.path());
  ASSERT_EQ(log.startingWith("Error: ").size(), 1u);
  EXPECT_EQ(log.startingWith("Error: ")[0].level, kLogWarning);
  EXPECT_FALSE(api.call(QStringLiteral("f"), {}));
  // Nothing was loaded, so f is undefined and calling it logs a script error of its own, apart
  // from the load error above.
  EXPECT_EQ(log.startingWith("JS Error: ").size(), 1u);
}

TEST(JavascriptApi, MissingOrCutResourceIsReportedLikeUnreadableData) {
  ScriptFolder folder;
  // Twelve bytes hold the ten-byte gzip header and barely any of the data, so the stream starts
  // correctly but cannot be unpacked to its end.
  folder.addRaw(QStringLiteral("cut"), test::gzipped("function f() { return {}; }").left(12));
  for (const char* name : {"cut", "absent"}) {
    LogCapture log;
    JavascriptApi api(QString::fromLatin1(name), std::nullopt, folder.path());
    EXPECT_EQ(log.startingWith("Error: ").size(), 1u) << name;
    EXPECT_FALSE(api.call(QStringLiteral("f"), {})) << name;
  }
}

TEST(JavascriptApi, ZlibStreamsAreReadAsWellAsGzip) {
  ScriptFolder folder;
  // qCompress puts a four-byte length in front of its zlib stream. Dropping it leaves a plain zlib
  // stream.
  folder.addRaw(QStringLiteral("zlib"), qCompress("function f() { return { ok: true }; }").mid(4));
  JavascriptApi api(QStringLiteral("zlib"), std::nullopt, folder.path());
  EXPECT_EQ(api.call(QStringLiteral("f"), {}), Value({{"ok", true}}));
}

TEST(JavascriptApi, ScriptThatThrowsWhileLoadingStillMakesAnInstance) {
  ScriptFolder folder;
  folder.add(QStringLiteral("throwing"), "function f() { return { ok: true }; }\nthrow new Error('half loaded');");
  LogCapture log;
  JavascriptApi api(QStringLiteral("throwing"), std::nullopt, folder.path());
  // The failure is logged once and the constructor still completes, leaving an instance that can
  // be called.
  ASSERT_EQ(log.startingWith("JS Error: ").size(), 1u);
  EXPECT_EQ(log.startingWith("JS Error: ")[0].message, "JS Error: Error: half loaded");
  // Declarations are made before the statements run.
  EXPECT_EQ(api.call(QStringLiteral("f"), {}), Value({{"ok", true}}));
}

TEST(JavascriptApi, ScriptEndingInAnErrorObjectHasNotFailed) {
  ScriptFolder folder;
  // The script's last expression is an Error object, so evaluating it yields an error value
  // although nothing was thrown. Only a thrown exception may be reported as a failure.
  folder.add(QStringLiteral("error-value"), "var made = new Error('only a value'); made;");
  LogCapture log;
  JavascriptApi api(QStringLiteral("error-value"), std::nullopt, folder.path());
  EXPECT_TRUE(log.startingWith("JS Error: ").empty());
}

TEST(JavascriptApi, SecondInstanceTakesTheScriptFromTheCache) {
  ScriptFolder folder;
  folder.add(QStringLiteral("cached"), "function f() { return { ok: true }; }");
  JavascriptApi first(QStringLiteral("cached"), std::nullopt, folder.path());
  // With the resource gone, the second instance can get the script only from what the first one
  // left in memory.
  folder.remove(QStringLiteral("cached"));
  LogCapture log;
  JavascriptApi second(QStringLiteral("cached"), std::nullopt, folder.path());
  EXPECT_TRUE(log.startingWith("Error: ").empty());
  EXPECT_EQ(second.call(QStringLiteral("f"), {}), Value({{"ok", true}}));
}

TEST_F(JavascriptApiTest, InstancesHaveContextsOfTheirOwn) {
  auto first = makeApi();
  auto second = makeApi();
  // This raises calls to 1 in the first instance. The second still reads 0, so the scripts'
  // globals are not shared even though both come from the same resource.
  first->call(QStringLiteral("answer"), {Value(1), Value(1)});
  EXPECT_EQ(first->call(QStringLiteral("callCount"), {}), Value({{"calls", Value(1)}}));
  EXPECT_EQ(second->call(QStringLiteral("callCount"), {}), Value({{"calls", Value(0)}}));
}

TEST_F(JavascriptApiTest, BlockingCallOnTheMainThreadIsRefusedWithoutRunningTheScript) {
  auto api = makeApi();
  LogCapture log;
  // The test body runs on the main thread, where the call is refused. Since immediate raises calls
  // as its first step, the 0 read below proves that the script was never entered.
  EXPECT_FALSE(api->callBlockingReturningObject(QStringLiteral("immediate"), {Value(1)}));
  EXPECT_EQ(log.startingWith("#js callBlockingReturningString should not be called on the main thread!").size(), 1u);
  EXPECT_EQ(api->call(QStringLiteral("callCount"), {}), Value({{"calls", Value(0)}}));
}

TEST_F(JavascriptApiTest, BlockingCallWaitsForPromiseReactions) {
  onWorkerThread([&] {
    auto api = makeApi();
    QElapsedTimer timer;
    timer.start();
    // The value passes through two chained promise reactions, 21 * 2 = 42 in the first and resolve
    // in the second. The blocking call has to keep running the engine's pending jobs until resolve
    // is reached.
    EXPECT_EQ(api->callBlockingReturningObject(QStringLiteral("twoHops"), {Value(21)}), Value({{"value", Value(42)}}));
    // Far below the time limit: the reactions ran inside the call, not after a time-out.
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_EQ(api->callBlockingReturningObject(QStringLiteral("immediate"), {"now"}), Value({{"value", "now"}}));
  });
}

TEST_F(JavascriptApiTest, BlockingCallGivesNothingForRejectionExceptionOrNonObject) {
  onWorkerThread([&] {
    auto api = makeApi();
    const struct {
      // A rejection is logged as reject(...) and an exception as error(...), and an undefined
      // function counts as an exception. Resolving with a string is no script error, so nothing is
      // logged, but the caller still gets no value.
      const char* function;
      const char* logged;  // "" for none
    } cases[] = {{"rejects", "#js Error: reject(no invoice data)"},
                 {"throwsAsync", "#js Error: error(TypeError"},
                 {"noSuchFunction", "#js Error: error(TypeError"},
                 {"resolvesText", ""}};
    for (const auto& c : cases) {
      LogCapture log;
      EXPECT_FALSE(api->callBlockingReturningObject(QString::fromLatin1(c.function), {})) << c.function;
      const auto lines = log.startingWith("#js Error: ");
      if (*c.logged == '\0') {
        EXPECT_TRUE(lines.empty()) << c.function;
      } else {
        ASSERT_EQ(lines.size(), 1u) << c.function;
        EXPECT_TRUE(lines[0].message.startsWith(QString::fromLatin1(c.logged))) << lines[0].message.toStdString();
      }
    }
  });
}

TEST_F(JavascriptApiTest, AsynchronousCallReportsRejectionAndException) {
  auto api = makeApi();
  const struct {
    const char* function;
    JavascriptError::Kind kind;
    const char* text;
  } cases[] = {{"rejects", JavascriptError::Kind::Reject, "no invoice data"},
               {"throwsAsync", JavascriptError::Kind::Error, "TypeError"}};
  for (const auto& c : cases) {
    std::vector<JavascriptApi::Outcome> outcomes;
    api->callAsyncWithCompletionHandler(QString::fromLatin1(c.function), {},
                                        [&](const JavascriptApi::Outcome& outcome) { outcomes.push_back(outcome); });
    // Queued work gets its chance to run before the outcomes are counted. Exactly one is expected,
    // so a handler called twice would fail the test as well as one never called.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    ASSERT_EQ(outcomes.size(), 1u) << c.function;
    const auto* error = std::get_if<JavascriptError>(&outcomes[0]);
    ASSERT_NE(error, nullptr) << c.function;
    EXPECT_EQ(error->kind, c.kind) << c.function;
    EXPECT_TRUE(error->text.startsWith(QString::fromLatin1(c.text))) << error->text.toStdString();
  }
}

TEST_F(JavascriptApiTest, LateCompletionAfterTheTimeLimitIsIgnored) {
  onWorkerThread([&] {
    auto api = makeApi();
    api->setBlockingTimeoutMilliseconds(50);
    // The script stores resolve without calling it, so this call can end only through the 50 ms
    // limit.
    EXPECT_FALSE(api->callBlockingReturningObject(QStringLiteral("never"), {}));
    // The script answers after the blocking call has given up: nothing of it is left to touch.
    EXPECT_EQ(api->call(QStringLiteral("finishPending"), {}), Value({{"finished", true}}));
    // The late answer must not be taken for the answer of this next call, which expects its own 3.
    EXPECT_EQ(api->callBlockingReturningObject(QStringLiteral("immediate"), {Value(3)}), Value({{"value", Value(3)}}));
  });
}

TEST_F(JavascriptApiTest, RunawayScriptIsInterruptedAtTheTimeLimit) {
  onWorkerThread([&] {
    auto api = makeApi();
    api->setBlockingTimeoutMilliseconds(100);
    // One function loops in its own body, the other in a promise reaction that runs after it has
    // returned. The time limit has to interrupt both.
    for (const char* function : {"spins", "spinsLater"}) {
      EXPECT_FALSE(api->callBlockingReturningObject(QString::fromLatin1(function), {})) << function;
      // The engine is usable again afterwards.
      EXPECT_EQ(api->call(QStringLiteral("number"), {}), std::nullopt);
      EXPECT_EQ(api->callBlockingReturningObject(QStringLiteral("immediate"), {Value(5)}),
                Value({{"value", Value(5)}}))
          << function;
    }
  });
}

TEST_F(JavascriptApiTest, PendingCompletionNeverRunsOnceTheInstanceIsGone) {
  onWorkerThread([&] {
    bool completed = false;
    {
      // The inner scope destroys the instance before any events are processed. The handler refers
      // to completed, and running it after the instance is gone would set the flag.
      auto api = makeApi();
      api->callAsyncWithCompletionHandler(QStringLiteral("twoHops"), {Value(1)},
                                          [&](const JavascriptApi::Outcome&) { completed = true; });
    }
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(completed);
  });
}

}  // namespace
}  // namespace qd
