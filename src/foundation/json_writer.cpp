// The stable JSON writer. Writes UTF-8 into one growing buffer; objects sort the texts
// of their entries, which is what makes the output independent of insertion order.

#include "foundation/json.h"

#include <QTimeZone>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

namespace qd {

namespace {

bool isPlainAscii(char16_t u) { return u >= 0x20 && u < 0x80 && u != '"' && u != '\\'; }

void appendEscaped(QByteArray& out, QStringView text) {
  static const char kHex[] = "0123456789abcdef";
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n;) {
    const char16_t u = text[i].unicode();
    if (isPlainAscii(u)) {
      // A run of text that needs no escape is copied a buffer at a time, not a character.
      char buffer[256];
      qsizetype used = 0;
      while (i < n && used < qsizetype(sizeof buffer) && isPlainAscii(text[i].unicode()))
        buffer[used++] = static_cast<char>(text[i++].unicode());
      out.append(buffer, used);
      continue;
    }
    if (u >= 0x80) {
      // A run of non-ASCII text goes through the UTF-8 encoder in one piece.
      qsizetype j = i + 1;
      while (j < n && text[j].unicode() >= 0x80) ++j;
      out += text.sliced(i, j - i).toUtf8();
      i = j;
      continue;
    }
    switch (u) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case 0x08: out += "\\b"; break;
      case 0x09: out += "\\t"; break;
      case 0x0A: out += "\\n"; break;
      case 0x0C: out += "\\f"; break;
      case 0x0D: out += "\\r"; break;
      default:
        if (u < 0x20) {
          out += "\\u00";
          out += kHex[u >> 4];
          out += kHex[u & 0xF];
        } else {
          out += static_cast<char>(u);
        }
    }
    ++i;
  }
}

void appendQuoted(QByteArray& out, QStringView text) {
  out += '"';
  appendEscaped(out, text);
  out += '"';
}

void appendDouble(QByteArray& out, double d) {
  if (!std::isfinite(d)) {
    // Not representable in JSON; the descriptive text keeps the output readable.
    appendQuoted(out, std::isnan(d) ? QStringLiteral("nan") : (d > 0 ? QStringLiteral("inf") : QStringLiteral("-inf")));
    return;
  }
  // Integral doubles print as plain digits (19, not 19.0 or 1.9e1), like any number object.
  if (d == std::trunc(d) && std::fabs(d) < 1e15) {
    out += QByteArray::number(static_cast<qint64>(d));
    return;
  }
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, d);
  out.append(buffer, result.ptr - buffer);
}

bool isAscii(const QByteArray& bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The descriptive text of a date, as the platform's print form gives it.
QString dateDescription(const QDateTime& date) {
  return date.toTimeZone(QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
}

void write(QByteArray& out, const Value& value);

// Entries sort as whole "key":value texts. Keys are unique and their escaped forms too, so
// the order follows from the keys alone: where one escaped key is a prefix of the other, the
// shorter one continues with the closing quotation mark.
struct SortableKey {
  QByteArray escaped;  // the key as written between the quotation marks
  QByteArray composed;  // its canonically composed form, only where that differs
  const ValueObject::value_type* entry;
  const QByteArray& order() const { return composed.isNull() ? escaped : composed; }
};

bool entryTextLess(const SortableKey& a, const SortableKey& b) {
  const QByteArray& x = a.order();
  const QByteArray& y = b.order();
  const qsizetype common = std::min(x.size(), y.size());
  const int c = std::memcmp(x.constData(), y.constData(), static_cast<size_t>(common));
  if (c != 0) return c < 0;
  if (x.size() == y.size()) return false;
  const auto next = [](const QByteArray& text, qsizetype at) {
    return at < text.size() ? static_cast<unsigned char>(text[at]) : static_cast<unsigned char>('"');
  };
  return next(x, common) < next(y, common);
}

// Keys of plain ASCII above '"' are written as they stand, and the map's order is then the
// entries' order: a key that begins another sorts first either way. Most objects (a record's
// sync history, a change) hold only such keys.
bool keysInWrittenOrder(const ValueObject& object) {
  for (const auto& entry : object)
    for (const QChar c : entry.first)
      if (!isPlainAscii(c.unicode()) || c.unicode() <= u'"') return false;
  return true;
}

void writeObject(QByteArray& out, const ValueObject& object) {
  if (keysInWrittenOrder(object)) {
    out += '{';
    bool first = true;
    for (const auto& [key, value] : object) {
      if (!first) out += ',';
      first = false;
      appendQuoted(out, key);
      out += ':';
      write(out, value);
    }
    out += '}';
    return;
  }
  std::vector<SortableKey> keys;
  keys.reserve(object.size());
  for (const auto& entry : object) {
    SortableKey key{{}, {}, &entry};
    appendEscaped(key.escaped, entry.first);
    if (!isAscii(key.escaped))
      appendEscaped(key.composed, entry.first.normalized(QString::NormalizationForm_C));
    keys.push_back(std::move(key));
  }
  std::stable_sort(keys.begin(), keys.end(), entryTextLess);
  out += '{';
  bool first = true;
  for (const SortableKey& key : keys) {
    if (!first) out += ',';
    first = false;
    out += '"';
    out += key.escaped;
    out += "\":";
    write(out, key.entry->second);
  }
  out += '}';
}

void write(QByteArray& out, const Value& value) {
  switch (value.kind()) {
    case Value::Kind::Missing:
    case Value::Kind::Null:
      out += "null";
      break;
    case Value::Kind::Object:
      writeObject(out, value.toObject());
      break;
    case Value::Kind::Array: {
      out += '[';
      bool first = true;
      for (const Value& element : value.toArray()) {
        if (!first) out += ',';
        first = false;
        write(out, element);
      }
      out += ']';
      break;
    }
    case Value::Kind::Bool:
      out += value.toBool() ? "true" : "false";
      break;
    case Value::Kind::Int: {
      char buffer[24];
      const auto result = std::to_chars(buffer, buffer + sizeof buffer, value.toInt());
      out.append(buffer, result.ptr - buffer);
      break;
    }
    case Value::Kind::Double:
      appendDouble(out, value.toDouble());
      break;
    case Value::Kind::Decimal:
      out += value.asDecimal()->toString().toLatin1();
      break;
    case Value::Kind::Bytes:
      appendQuoted(out, base64UrlString(value.toBytes()));
      break;
    case Value::Kind::Url:
      appendQuoted(out, value.toUrl().toString(QUrl::FullyEncoded));
      break;
    case Value::Kind::String:
      appendQuoted(out, value.toString());
      break;
    case Value::Kind::Date:
      appendQuoted(out, dateDescription(value.toDate()));
      break;
  }
}

}  // namespace

QByteArray stableJSONBytes(const Value& value) {
  QByteArray out;
  write(out, value);
  return out;
}

void appendStableJSON(QByteArray& out, const Value& value) { write(out, value); }

QString stableJSONString(const Value& value) { return QString::fromUtf8(stableJSONBytes(value)); }

QString quotedJSONString(const QString& text) {
  QByteArray out;
  appendQuoted(out, text);
  return QString::fromUtf8(out);
}

QString base64UrlString(const QByteArray& bytes) {
  return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

Value jsonCompatibleValue(const Value& value) {
  switch (value.kind()) {
    case Value::Kind::Missing:
    case Value::Kind::Null:
      return Value();
    case Value::Kind::Array: {
      ValueArray array;
      for (const Value& element : value.toArray()) {
        Value converted = jsonCompatibleValue(element);
        if (!converted.isMissing()) array.push_back(std::move(converted));
      }
      return Value(std::move(array));
    }
    case Value::Kind::Object: {
      ValueObject object;
      for (const auto& [key, member] : value.toObject()) {
        Value converted = jsonCompatibleValue(member);
        if (!converted.isMissing()) object.emplace(key, std::move(converted));
      }
      return Value(std::move(object));
    }
    case Value::Kind::Bytes:
      return Value(base64UrlString(value.toBytes()));
    case Value::Kind::Url:
      return Value(value.toUrl().toString(QUrl::FullyEncoded));
    default:
      return value;
  }
}

std::optional<QString> jsonSerializedString(const Value& value) {
  if (!value.isArray() && !value.isObject()) return std::nullopt;
  return stableJSONString(jsonCompatibleValue(value));
}

}  // namespace qd
