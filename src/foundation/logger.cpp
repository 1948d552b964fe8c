#include "foundation/logger.h"

#include "foundation/json.h"
#include "platform/kit/user_defaults.h"

#include <QStringList>

#include <cxxabi.h>
#include <execinfo.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace qd {

namespace {

constexpr int kMaxStackFrames = 64;

bool isIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Where "operator" begins as a keyword in name, else -1.
qsizetype operatorKeyword(const QByteArray& name) {
  for (qsizetype at = name.lastIndexOf("operator"); at >= 0; at = at ? name.lastIndexOf("operator", at - 1) : -1) {
    const bool startsWord = at == 0 || !isIdentifierChar(name[at - 1]);
    const qsizetype after = at + 8;
    if (startsWord && (after == name.size() || !isIdentifierChar(name[after]))) return at;
  }
  return -1;
}

// "binary(_ZN2qd3fooEv+0x1d) [0x5555]" with the mangled part made readable.
QString demangledFrame(const char* frame) {
  const char* open = std::strchr(frame, '(');
  const char* plus = open ? std::strchr(open, '+') : nullptr;
  if (!open || !plus || plus == open + 1) return QString::fromLocal8Bit(frame);
  const QByteArray mangled(open + 1, plus - open - 1);
  int status = 0;
  char* readable = abi::__cxa_demangle(mangled.constData(), nullptr, nullptr, &status);
  if (status != 0 || !readable) return QString::fromLocal8Bit(frame);
  QString text = QString::fromLocal8Bit(frame, open - frame + 1) + QString::fromLocal8Bit(readable) +
                 QString::fromLocal8Bit(plus);
  std::free(readable);
  return text;
}

// One frame per line, innermost first, leaving out the frame of this function.
QString callStack() {
  void* addresses[kMaxStackFrames];
  const int count = backtrace(addresses, kMaxStackFrames);
  char** symbols = backtrace_symbols(addresses, count);
  if (!symbols) return QStringLiteral("(unavailable)");
  QStringList frames;
  for (int i = 1; i < count; ++i) frames << QString::number(i - 1) + QLatin1Char(' ') + demangledFrame(symbols[i]);
  std::free(symbols);
  return QStringLiteral("\n\t\t") + frames.join(QStringLiteral("\n\t\t"));
}

const char* lastPathComponent(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

// The bare name of a call site's function, worked out once per thread: the names
// source_location hands out are static texts, so their address identifies them.
const QByteArray& cachedFunctionName(const char* fullName) {
  thread_local std::unordered_map<const char*, QByteArray> names;
  auto [it, created] = names.try_emplace(fullName);
  if (created) it->second = bareFunctionName(fullName);
  return it->second;
}

void send(int level, const std::optional<QString>& context, const QString& message, const std::source_location& loc) {
  const QByteArray& function = cachedFunctionName(loc.function_name());
  LumoLog::shared().logLevel(level, loc.file_name(), function.constData(), static_cast<int>(loc.line()), context,
                             message);
}

}  // namespace

QString describeForLog(const QString& value) { return value; }
QString describeForLog(const char* value) { return QString::fromUtf8(value); }
QString describeForLog(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
QString describeForLog(const Value& value) { return stableJSONString(value); }
QString describeForLog(const QDateTime& value) { return value.toString(Qt::ISODateWithMs); }

QByteArray bareFunctionName(const char* fullName) {
  QByteArray name(fullName ? fullName : "");
  // GCC appends template arguments ("void f(T) [with T = int]"), and names code in a lambda
  // after the enclosing function ("qd::Foo::bar(int)::<lambda()>").
  for (const char* tail : {" [with ", "::<lambda"}) {
    if (const qsizetype at = name.indexOf(tail); at >= 0) name.truncate(at);
  }
  // The parameter list: the parenthesis that matches the last closing one.
  if (const qsizetype close = name.lastIndexOf(')'); close >= 0) {
    int depth = 0;
    for (qsizetype i = close; i >= 0; --i) {
      if (name[i] == ')') ++depth;
      if (name[i] == '(' && --depth == 0) {
        name.truncate(i);
        break;
      }
    }
  }
  // The return type ends at the last blank outside template brackets before the name;
  // an operator's own symbols ("operator<") are not brackets.
  const qsizetype keyword = operatorKeyword(name);
  int angles = 0;
  for (qsizetype i = (keyword >= 0 ? keyword : name.size()) - 1; i >= 0; --i) {
    const char c = name[i];
    if (c == '>') ++angles;
    if (c == '<') --angles;
    if (c == ' ' && angles == 0) {
      name.remove(0, i + 1);
      break;
    }
  }
  // Every function of the system is in qd, and anonymous namespaces say nothing.
  name.replace("{anonymous}::", "");
  if (name.startsWith("qd::")) name.remove(0, 4);
  return name;
}

const LumoLogger& LumoLogger::log() {
  static const LumoLogger shared;
  return shared;
}

void LumoLogger::log(const QString& message, int level, std::source_location loc) const {
  send(level, context_, message, loc);
}

void LumoLogger::error(const QString& message, std::source_location loc) const {
  send(kLogError, context_, message, loc);
}

void LumoLogger::warn(const QString& message, std::source_location loc) const {
  send(kLogWarning, context_, message, loc);
}

void LumoLogger::info(const QString& message, std::source_location loc) const {
  send(kLogInfo, context_, message, loc);
}

void LumoLogger::trace(const QString& message, std::source_location loc) const {
  send(kLogTrace, context_, message, loc);
}

void LumoLogger::dump(const char* expressionText, const QString& description, std::source_location loc) const {
  // Dumps go out without context, whatever the logger carries.
  send(kLogDebug, std::nullopt,
       QStringLiteral("••• %1 = %2").arg(QString::fromUtf8(expressionText), description), loc);
}

void softAssertFailed(const char* expressionText, const QString& message, std::source_location loc) {
  const QByteArray function = bareFunctionName(loc.function_name());
  const QString text =
      QStringLiteral("%1\n\n\tExpr:  %2\n\tFile:  <%3:%4>\n\tFunc:  %5\n\tStack: %6")
          .arg(message.isEmpty() ? QStringLiteral("An important assertion did fail. Please send this error.") : message,
               QString::fromUtf8(expressionText), QString::fromUtf8(lastPathComponent(loc.file_name())),
               QString::number(loc.line()), QString::fromUtf8(function), callStack());
  LumoLog::shared().logLevel(kLogWarning, loc.file_name(), function.constData(), static_cast<int>(loc.line()),
                             std::nullopt, text);
}

bool isDebugMode() {
  static const bool debugMode = UserDefaults::standard().boolValue(QStringLiteral("Debug"), false);
  return debugMode;
}

}  // namespace qd
