// Internal to the JavaScript bridge: the native objects that scripts call back into.
// Both live on the engine's thread.

#ifndef QUILLDESK_IMPORT_JS_JAVASCRIPT_NATIVE_P_H_
#define QUILLDESK_IMPORT_JS_JAVASCRIPT_NATIVE_P_H_

#include "import/js/javascript_api.h"

#include <QByteArray>
#include <QJSValue>
#include <QObject>

#include <memory>

namespace qd {

// Behind the script's global nativeLogInfo.
class JavascriptLogReceiver : public QObject {
  Q_OBJECT
 public:
  explicit JavascriptLogReceiver(const QString& clearName) : clearName_(clearName.toUtf8()) {}

  // A line at the level (the number, truncated) with the origin as source file and
  // context, the script's clear name as function and line -1. Nothing is logged unless the
  // level is a finite number and origin and message are given.
  Q_INVOKABLE void log(const QJSValue& level, const QJSValue& origin, const QJSValue& message);

 private:
  QByteArray clearName_;
};

// The state of one asynchronous call: completes once, whatever the script calls after.
class JavascriptCallState {
 public:
  explicit JavascriptCallState(JavascriptApi::Completion completion) : completion_(std::move(completion)) {}
  void complete(const JavascriptApi::Outcome& outcome);

 private:
  JavascriptApi::Completion completion_;  // empty once completed
};

// Behind the resolve and reject functions of one asynchronous call. Owned by the engine's
// garbage collector, so it lives as long as a script can still reach the two functions.
class JavascriptCallSink : public QObject {
  Q_OBJECT
 public:
  explicit JavascriptCallSink(std::shared_ptr<JavascriptCallState> state) : state_(std::move(state)) {}

  Q_INVOKABLE void resolve(const QJSValue& value);
  Q_INVOKABLE void reject(const QJSValue& value);

 private:
  std::shared_ptr<JavascriptCallState> state_;
};

}  // namespace qd

#endif  // QUILLDESK_IMPORT_JS_JAVASCRIPT_NATIVE_P_H_
