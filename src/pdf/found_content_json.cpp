// The JSON form of the found-content records. Our own writer rather than QJsonDocument:
// the compact form keeps the fields in declared order and writes "/" as "\/", the pretty
// form sorts the keys, and QJsonDocument can do neither.

#include "pdf/found_content.h"

#include "foundation/json.h"
#include "foundation/logger.h"

#include <QStringList>

#include <algorithm>
#include <charconv>
#include <source_location>
#include <cmath>
#include <type_traits>

namespace qd {

namespace {

// Opens the record overloads of write and read to a type. A new record needs both a specialization
// here and a fields overload below; numbers, flags, texts and lists have overloads of their own.
template <class T> constexpr bool kIsRecord = false;
template <> constexpr bool kIsRecord<SmartFoundBox> = true;
template <> constexpr bool kIsRecord<SmartFoundSize> = true;
template <> constexpr bool kIsRecord<SmartFoundFont> = true;
template <> constexpr bool kIsRecord<SmartFoundItem> = true;
template <> constexpr bool kIsRecord<SmartFoundPage> = true;
template <> constexpr bool kIsRecord<SmartFoundDocument> = true;
template <> constexpr bool kIsRecord<SmartFoundFeature> = true;
template <> constexpr bool kIsRecord<SmartFoundExtraction> = true;

// Ignores const, so one fields overload serves both the writer, which visits a const record, and
// the reader, which fills a mutable one.
template <class R, class Record>
concept Is = std::is_same_v<std::remove_const_t<R>, Record>;

// The fields of each record, once, in declared order: the writer and the reader visit them.
template <Is<SmartFoundBox> R, class V> void fields(R& r, V&& v) {
  v("x", r.x), v("y", r.y), v("w", r.w), v("h", r.h);
}
template <Is<SmartFoundSize> R, class V> void fields(R& r, V&& v) { v("h", r.h), v("w", r.w); }
template <Is<SmartFoundFont> R, class V> void fields(R& r, V&& v) {
  v("name", r.name), v("size", r.size), v("bold", r.bold), v("caps", r.caps), v("italic", r.italic),
      v("mono", r.mono), v("serif", r.serif), v("underline", r.underline);
}
template <Is<SmartFoundItem> R, class V> void fields(R& r, V&& v) {
  v("box", r.box), v("font", r.font), v("text", r.text), v("bl", r.bl), v("cf", r.cf);
}
template <Is<SmartFoundPage> R, class V> void fields(R& r, V&& v) {
  v("size", r.size), v("items", r.items), v("fonts", r.fonts), v("dpi", r.dpi);
}
template <Is<SmartFoundDocument> R, class V> void fields(R& r, V&& v) {
  v("author", r.author), v("creator", r.creator), v("source", r.source), v("pages", r.pages);
}
template <Is<SmartFoundFeature> R, class V> void fields(R& r, V&& v) {
  v("box", r.box), v("score", r.score), v("string", r.string), v("type", r.type);
}
template <Is<SmartFoundExtraction> R, class V> void fields(R& r, V&& v) {
  v("features", r.features), v("text", r.text);
}

// Joins the steps with dots, except before an index: pages, [0], items, [2], text becomes
// pages[0].items[2].text.
QString pathText(const QStringList& path) {
  QString text;
  for (const QString& step : path) text += step.startsWith('[') || text.isEmpty() ? step : '.' + step;
  return text.isEmpty() ? QStringLiteral("the top level") : text;
}

class Writer {
 public:
  explicit Writer(bool pretty) : pretty_(pretty) {}
  const QString& failure() const { return failure_; }

  // A number that is not finite doesn't stop the writing: the first failure is kept with its path,
  // "0" stands in for the value, and encode later discards the whole text.
  QByteArray write(double number) {
    if (!std::isfinite(number)) {
      if (failure_.isEmpty()) {
        failure_ = QStringLiteral("invalid value %1 at %2: not a finite number, which JSON cannot hold")
                       .arg(number)
                       .arg(pathText(path_));
      }
      return "0";
    }
    // The bound of 1e17 keeps the cast within long long, where a larger double could overflow. So
    // 842.0 gives 842, 0.5 stays 0.5 and 1e17 takes the floating form 1e+17. The longest result of
    // either branch fits in the 32 bytes.
    char buffer[32];
    // Whole numbers as integers (842, not 842.0); others in their shortest round-trip form.
    std::to_chars_result end = std::abs(number) < 1e17 && number == std::trunc(number)
                                   ? std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(number))
                                   : std::to_chars(buffer, buffer + sizeof buffer, number);
    return QByteArray(buffer, static_cast<qsizetype>(end.ptr - buffer));
  }
  QByteArray write(bool flag) { return flag ? "true" : "false"; }
  QByteArray write(const QString& text) { return quoted(text.toUtf8()); }

  // The index is on the path only while its element is written, so a failure inside names the
  // right element. An empty list is written as [], unlike an absent one, whose key is left out by
  // the record overload.
  template <class T> QByteArray write(const std::vector<T>& list) {
    std::vector<QByteArray> parts;
    for (size_t i = 0; i < list.size(); ++i) {
      path_.append(QStringLiteral("[%1]").arg(i));
      parts.push_back(nested(list[i]));
      path_.removeLast();
    }
    return container('[', ']', parts);
  }

  // Visits the fields in declared order and skips absent ones, so a record with nothing set
  // becomes {}. Members are collected before they are joined because the pretty form still has to
  // reorder them.
  template <class R> requires kIsRecord<R> QByteArray write(const R& record) {
    std::vector<std::pair<QByteArray, QByteArray>> members;
    fields(record, [&](const char* key, const auto& field) {
      if (!field) return;
      path_.append(QString::fromLatin1(key));
      members.emplace_back(key, nested(*field));
      path_.removeLast();
    });
    // Keys within a record are distinct, so the values never decide the order. A box declared as
    // x, y, w, h comes out as h, w, x, y.
    if (pretty_) std::sort(members.begin(), members.end());
    std::vector<QByteArray> parts;
    for (const auto& [key, text] : members) parts.push_back(quoted(key) + (pretty_ ? " : " : ":") + text);
    return container('{', '}', parts);
  }

 private:
  // Every value inside a list or record goes through here, while encode calls write directly, so
  // the outermost record stays at depth 0. The depth is restored before container runs, which
  // therefore sees its own level and not that of its members.
  template <class T> QByteArray nested(const T& value) {
    ++depth_;
    QByteArray text = write(value);
    --depth_;
    return text;
  }

  // Members sit one level deeper than the brackets: at depth 0 a pretty size with only h = 1 gives
  // "{", a line with two spaces and "h" : 1, then "}" on its own line. Empty containers stay on
  // one line in both forms.
  QByteArray container(char open, char close, const std::vector<QByteArray>& parts) const {
    QByteArray text(1, open);
    if (parts.empty()) return text + close;
    QByteArray separator = pretty_ ? ",\n" + indent(depth_ + 1) : ",";
    if (pretty_) text += '\n' + indent(depth_ + 1);
    for (size_t i = 0; i < parts.size(); ++i) text += (i ? separator : QByteArray()) + parts[i];
    if (pretty_) text += '\n' + indent(depth_);
    return text + close;
  }

  static QByteArray indent(int depth) { return QByteArray(2 * depth, ' '); }

  // Escapes as the platform's JSON encoder does: the quotation mark, the reverse solidus,
  // the short forms of the usual control characters, \u00XX for the other ones; "/" as "\/"
  // in the compact form only; everything else as UTF-8.
  QByteArray quoted(const QByteArray& utf8) const {
    QByteArray text("\"");
    for (char c : utf8) {
      switch (c) {
        case '"': text += "\\\""; break;
        case '\\': text += "\\\\"; break;
        case '/': text += pretty_ ? "/" : "\\/"; break;
        case '\b': text += "\\b"; break;
        case '\f': text += "\\f"; break;
        case '\n': text += "\\n"; break;
        case '\r': text += "\\r"; break;
        case '\t': text += "\\t"; break;
        default:
          if (static_cast<unsigned char>(c) < 0x20) {
            text += "\\u00" + QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0');
          } else {
            text += c;
          }
      }
    }
    return text + '"';
  }

  bool pretty_;
  int depth_ = 0;
  QStringList path_;
  QString failure_;
};

class Reader {
 public:
  const QString& failure() const { return failure_; }

  // Takes each numeric kind the parser can deliver, so 842 and 842.0 both fill a double field. A
  // number inside quotes is a text and fails.
  bool read(const Value& value, double& number) {
    if (value.isInt()) {
      number = static_cast<double>(value.toInt());
    } else if (value.isDouble()) {
      number = value.toDouble();
    } else if (value.isDecimal()) {
      number = value.asDouble().value_or(0);
    } else {
      return mismatch("a number", value);
    }
    return true;
  }
  bool read(const Value& value, bool& flag) {
    if (!value.isBool()) return mismatch("a flag", value);
    flag = value.toBool();
    return true;
  }
  bool read(const Value& value, QString& text) {
    if (!value.isString()) return mismatch("a text", value);
    text = value.toString();
    return true;
  }

  // Stops at the first bad element. A null element is not skipped as a null member is: it goes to
  // the element's own read and fails there. The path step can be removed before returning because
  // mismatch has already put the path into its message.
  template <class T> bool read(const Value& value, std::vector<T>& list) {
    if (!value.isArray()) return mismatch("a list", value);
    for (size_t i = 0; i < value.size(); ++i) {
      path_.append(QStringLiteral("[%1]").arg(i));
      T element;
      bool ok = read(value.at(i), element);
      path_.removeLast();
      if (!ok) return false;
      list.push_back(std::move(element));
    }
    return true;
  }

  // Looks members up by key, so their order in the JSON does not matter and both the compact and
  // the sorted pretty form can be read back.
  template <class R> requires kIsRecord<R> bool read(const Value& value, R& record) {
    if (!value.isObject()) return mismatch("an object", value);
    bool ok = true;
    fields(record, [&](const char* key, auto& field) {
      const Value& member = value[key];
      // The visit over the fields cannot be broken off, so after a failure the remaining calls
      // return here at once. This also keeps the first failure from being overwritten.
      if (!ok || member.isNone()) return;
      path_.append(QString::fromLatin1(key));
      // The optional's inner type is read into a fresh value and moved into the field only on
      // success, so a field is either absent or completely read.
      typename std::remove_reference_t<decltype(field)>::value_type element{};
      ok = read(member, element);
      if (ok) field = std::move(element);
      path_.removeLast();
    });
    return ok;
  }

 private:
  // Must run while the path still holds the failing step. The found value is cut to 40 characters
  // so that a large object in the wrong place does not fill the log. Returns false so that readers
  // can return its result directly.
  bool mismatch(const char* expected, const Value& found) {
    failure_ = QStringLiteral("typeMismatch at %1: expected %2, found %3")
                   .arg(pathText(path_), QString::fromLatin1(expected), stableJSONString(found).left(40));
    return false;
  }

  QStringList path_;
  QString failure_;
};

// The location is the caller's, so the warning names toData or from.
template <class R>
std::optional<QByteArray> encode(const R& record, bool pretty,
                                 std::source_location loc = std::source_location::current()) {
  Writer writer(pretty);
  QByteArray data = writer.write(record);
  // Checked only after the whole record is written, since the writer carries on past a bad number;
  // the text then holds a placeholder and must not get out.
  if (!writer.failure().isEmpty()) {
    LumoLogger::log().warn(QStringLiteral("Thrown error: ") + writer.failure(), loc);
    return std::nullopt;
  }
  return data;
}

// Fails in two stages with different messages: bytes that do not parse are reported with their
// byte offset, well-formed JSON of the wrong form with the path to the value. A partly filled
// record is dropped with the reader's failure.
template <class R>
std::optional<R> decode(const QByteArray& jsonData, std::source_location loc = std::source_location::current()) {
  JSONParseError parseError;
  std::optional<Value> value = parseJSON(jsonData, &parseError);
  if (!value) {
    LumoLogger::log().warn(QStringLiteral("Thrown error: dataCorrupted: %1 at byte %2")
                               .arg(parseError.message)
                               .arg(parseError.offset),
                           loc);
    return std::nullopt;
  }
  Reader reader;
  R record;
  if (!reader.read(*value, record)) {
    LumoLogger::log().warn(QStringLiteral("Thrown error: ") + reader.failure(), loc);
    return std::nullopt;
  }
  return record;
}

// Goes through the record's own toData, which has already logged the reason when it gives none.
// Callers therefore always get JSON text but cannot tell a failure from a record without fields.
template <class R> QString textOf(const R& record, bool pretty) {
  std::optional<QByteArray> data = record.toData(pretty);
  if (!data) return QStringLiteral("{}");
  // Our writer only produces valid UTF-8; the check guards the contract all the same.
  QString text = QString::fromUtf8(*data);
  return text.isEmpty() ? QStringLiteral("{}") : text;
}

}  // namespace

std::optional<QByteArray> SmartFoundPage::toData(bool pretty) const { return encode(*this, pretty); }
QString SmartFoundPage::text(bool pretty) const { return textOf(*this, pretty); }
std::optional<SmartFoundPage> SmartFoundPage::from(const QByteArray& jsonData) {
  return decode<SmartFoundPage>(jsonData);
}

std::optional<QByteArray> SmartFoundDocument::toData(bool pretty) const { return encode(*this, pretty); }
QString SmartFoundDocument::text(bool pretty) const { return textOf(*this, pretty); }
std::optional<SmartFoundDocument> SmartFoundDocument::from(const QByteArray& jsonData) {
  return decode<SmartFoundDocument>(jsonData);
}

std::optional<QByteArray> SmartFoundExtraction::toData(bool pretty) const { return encode(*this, pretty); }
std::optional<SmartFoundExtraction> SmartFoundExtraction::from(const QByteArray& jsonData) {
  return decode<SmartFoundExtraction>(jsonData);
}

}  // namespace qd
