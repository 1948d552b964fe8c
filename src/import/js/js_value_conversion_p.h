// Internal to the JavaScript bridge: values across the engine boundary.
//
// Into the engine: texts, numbers, booleans, lists, objects and null become their
// JavaScript counterparts (Decimals as numbers, bytes as ArrayBuffers, URLs as texts,
// dates as Date objects, missing as undefined). Out of it: booleans stay Bool, whole
// numbers that fit 64 bits become Int and every other number Double, so a script's true
// never turns into 1; arrays become arrays, other objects objects with their enumerable
// own properties; undefined and functions become missing (and are left out of objects).
// Use on the engine's thread only.

#ifndef QUILLDESK_IMPORT_JS_JS_VALUE_CONVERSION_P_H_
#define QUILLDESK_IMPORT_JS_JS_VALUE_CONVERSION_P_H_

#include "platform/kit/value.h"

#include <QJSEngine>
#include <QJSValue>

namespace qd {

QJSValue scriptValueFromValue(QJSEngine& engine, const Value& value);
// Nesting deeper than 128 levels (also a cycle) ends in missing values there, so a
// self-referencing answer cannot overflow the stack.
Value valueFromScriptValue(const QJSValue& value);

}  // namespace qd

#endif  // QUILLDESK_IMPORT_JS_JS_VALUE_CONVERSION_P_H_
