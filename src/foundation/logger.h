// LumoLogger: the facade the application's code logs through, over LumoLog.
//
// The level wrappers pass the caller's text unchanged, with the file, function and line of
// the call site. Only the value dump and the soft assertion compose messages:
//   debug / debugDump:  "••• <expression or ?> = <value>"                  (level 16)
//   QD_SOFT_ASSERT:     "<message>\n\n\tExpr:  ...\n\tFile:  <file:line>\n\tFunc:  ...\n\tStack: ..."
//                                                                           (level 2)
// A soft assertion never stops the program.
//
// Thread-safe: loggers are immutable, and the shared logger and the debug flag are created
// once, race-free, on first use.

#ifndef QUILLDESK_FOUNDATION_LOGGER_H_
#define QUILLDESK_FOUNDATION_LOGGER_H_

#include "platform/kit/log.h"
#include "platform/kit/value.h"

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>
#include <source_location>
#include <type_traits>

namespace qd {

// The descriptive text of a value in a dump: texts as they are, numbers in their shortest
// round-trip form, Bool as "true"/"false", a Value as its JSON text, a date in ISO 8601.
QString describeForLog(const QString& value);
QString describeForLog(const char* value);
QString describeForLog(bool value);
QString describeForLog(const Value& value);
QString describeForLog(const QDateTime& value);
template <typename Number, std::enable_if_t<std::is_arithmetic_v<Number>, int> = 0>
QString describeForLog(Number value) {
  if constexpr (std::is_floating_point_v<Number>) {
    return QString::number(static_cast<double>(value), 'g', QLocale::FloatingPointShortest);
  } else {
    return QString::number(value);
  }
}

// The bare name of a function as std::source_location spells it in full: "Foo::bar" for
// "void qd::Foo::bar(int) const". Code in a lambda is named after its enclosing function.
QByteArray bareFunctionName(const char* fullName);

class LumoLogger {
 public:
  LumoLogger() = default;

  // The shared logger.
  static const LumoLogger& log();

  // Passed with every line; absent (not empty) for every logger the application makes.
  const std::optional<QString>& context() const { return context_; }

  void log(const QString& message, int level, std::source_location loc = std::source_location::current()) const;
  void error(const QString& message, std::source_location loc = std::source_location::current()) const;
  void warn(const QString& message, std::source_location loc = std::source_location::current()) const;
  void info(const QString& message, std::source_location loc = std::source_location::current()) const;
  void trace(const QString& message, std::source_location loc = std::source_location::current()) const;

  // "••• ? = <value>" at level 16.
  template <typename T>
  void debug(const T& value, std::source_location loc = std::source_location::current()) const {
    dump("?", describeForLog(value), loc);
  }
  // "••• <expressionText> = <description>" at level 16; debugDump() fills in the text.
  void dump(const char* expressionText, const QString& description,
            std::source_location loc = std::source_location::current()) const;

 private:
  std::optional<QString> context_;
};

// Logs the soft assertion's message at level 2 and returns; what QD_SOFT_ASSERT calls.
// An empty message stands for "An important assertion did fail. Please send this error."
void softAssertFailed(const char* expressionText, const QString& message,
                      std::source_location loc = std::source_location::current());

// Read once, on first use, from the user default "Debug" (false when absent); later
// changes of the default do not change it while the process runs.
bool isDebugMode();

}  // namespace qd

#define QD_SOFT_ASSERT_MSG(condition, message)                      \
  do {                                                              \
    if (!(condition)) ::qd::softAssertFailed(#condition, (message)); \
  } while (0)
#define QD_SOFT_ASSERT(condition) QD_SOFT_ASSERT_MSG(condition, QString())

// Dumps an expression with its source text: debugDump(total) logs "••• total = 12.5".
#define debugDump(expression) \
  ::qd::LumoLogger::log().dump(#expression, ::qd::describeForLog(expression))

#endif  // QUILLDESK_FOUNDATION_LOGGER_H_
