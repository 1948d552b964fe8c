// The stable JSON writer. Writes UTF-8 into one growing buffer; objects sort the texts
// of their entries, which is what makes the output independent of insertion order.

#include "foundation/json.h"

#include <QTimeZone>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace qd {

namespace {

void appendEscaped(QByteArray& out, const QString& text) {
  static const char kHex[] = "0123456789abcdef";
  const QByteArray utf8 = text.toUtf8();
  for (const char c : utf8) {
    const auto u = static_cast<unsigned char>(c);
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
          out += c;
        }
    }
  }
}

void appendQuoted(QByteArray& out, const QString& text) {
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

void writeObject(QByteArray& out, const ValueObject& object) {
  struct Entry {
    QByteArray text;
    QByteArray sortKey;  // the composed form, only where it differs from text
    const QByteArray& key() const { return sortKey.isNull() ? text : sortKey; }
  };
  std::vector<Entry> entries;
  entries.reserve(object.size());
  for (const auto& [key, member] : object) {
    Entry entry;
    appendQuoted(entry.text, key);
    entry.text += ':';
    write(entry.text, member);
    if (!isAscii(entry.text))
      entry.sortKey = QString::fromUtf8(entry.text).normalized(QString::NormalizationForm_C).toUtf8();
    entries.push_back(std::move(entry));
  }
  // UTF-8 byte order is code point order.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return a.key() < b.key(); });
  out += '{';
  for (size_t i = 0; i < entries.size(); ++i) {
    if (i) out += ',';
    out += entries[i].text;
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
    case Value::Kind::Int:
      out += QByteArray::number(static_cast<qint64>(value.toInt()));
      break;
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
