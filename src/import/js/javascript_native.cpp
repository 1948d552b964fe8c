/*
 * Receives what a script calls back with: log lines go to the shared log, and the result or
 * rejection of an asynchronous call goes through the shared call state to its completion.
 */
#include "import/js/javascript_native_p.h"

#include "import/js/js_value_conversion_p.h"
#include "platform/kit/log.h"

#include <cmath>

namespace qd {

void JavascriptLogReceiver::log(const QJSValue& level, const QJSValue& origin, const QJSValue& message) {
  if (!level.isNumber() || !std::isfinite(level.toNumber()) || origin.isUndefined() || message.isUndefined()) {
    return;
  }
  const QByteArray originText = origin.toString().toUtf8();
  // Truncation goes towards zero, so a level of 2.9 logs as 2.
  LumoLog::shared().logLevel(static_cast<int>(std::trunc(level.toNumber())), originText.constData(),
                             clearName_.constData(), -1, origin.toString(), message.toString());
}

void JavascriptCallState::complete(const JavascriptApi::Outcome& outcome) {
  if (!completion_) return;
  // Taken out first: a completion that calls back into the script cannot complete twice.
  JavascriptApi::Completion completion = std::move(completion_);
  // Moving need not leave completion_ empty by itself; this assignment makes the test above hold
  // for a second resolve or reject.
  completion_ = nullptr;
  completion(outcome);
}

void JavascriptCallSink::resolve(const QJSValue& value) { state_->complete(valueFromScriptValue(value)); }

void JavascriptCallSink::reject(const QJSValue& value) {
  state_->complete(JavascriptError{JavascriptError::Kind::Reject, value.toString()});
}

}  // namespace qd
