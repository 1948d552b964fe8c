/*
 * Converts between property lists and Value trees. Reading looks at the bytes first: binary lists
 * go to their own reader, anything else to a recursive descent over an XML stream, in which dict
 * and array call element for their children. One bad element gives up the whole read, so a caller
 * gets a complete tree or nothing. Writing walks the tree the same way and produces XML. Some
 * kinds change on a round trip: a decimal comes back as a double and a URL as a string.
 */
#include "library/property_list.h"

#include "foundation/binary_property_list.h"

#include <QDateTime>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace qd {
namespace {

// The top value has depth 0, so a value at depth 256 is still read and one at 257 is refused.
constexpr int kMaxDepth = 256;

// Reads one document and keeps its position in the stream, so an object serves for a single read.
// Failures inside the tree go through refuse, which stores the reason; read then hands it to the
// caller through fail.
class Reader {
 public:
  explicit Reader(const QByteArray& xml) : xml_(xml) {}

  // Takes the first value inside the plist element and returns; what follows that value is not
  // looked at.
  std::optional<Value> read(QString* error) {
    while (xml_.readNextStartElement()) {
      if (xml_.name() != QLatin1String("plist")) return fail(QStringLiteral("no plist element"), error);
      if (!xml_.readNextStartElement()) return fail(QStringLiteral("empty plist"), error);
      std::optional<Value> value = element(0);
      // An XML error can leave a value that looks finished, so hasError is checked even when there
      // is one. The parser's message wins over problem_, since a syntax error may be what made an
      // element unreadable.
      if (!value || xml_.hasError()) return fail(xml_.hasError() ? xml_.errorString() : problem_, error);
      return value;
    }
    return fail(xml_.hasError() ? xml_.errorString() : QStringLiteral("no plist element"), error);
  }

 private:
  std::optional<Value> fail(const QString& why, QString* error) {
    if (error) *error = why;
    return std::nullopt;
  }

  // At a start element; leaves the reader at its end element.
  std::optional<Value> element(int depth) {
    if (depth > kMaxDepth) return refuse(QStringLiteral("nested too deeply"));
    const QStringView name = xml_.name();
    if (name == QLatin1String("dict")) return dict(depth);
    if (name == QLatin1String("array")) return array(depth);
    if (name == QLatin1String("true") || name == QLatin1String("false")) {
      const bool flag = name == QLatin1String("true");
      // Moves to the end element, as the callers' loops expect; the other scalars get there
      // through readElementText.
      xml_.skipCurrentElement();
      return Value(flag);
    }
    // A child element inside a scalar makes the stream raise an error here. The value built from
    // the text is then discarded by read.
    const QString text = xml_.readElementText();
    if (name == QLatin1String("string")) return Value(text);
    if (name == QLatin1String("integer")) {
      bool ok = false;
      // Text that is no decimal number or does not fit 64 bits is refused, not clamped:
      // 9223372036854775808 is one too many.
      const qlonglong number = text.trimmed().toLongLong(&ok);
      if (!ok) return refuse(QStringLiteral("bad integer ") + text);
      return Value(int64_t{number});
    }
    if (name == QLatin1String("real")) {
      bool ok = false;
      const double number = text.trimmed().toDouble(&ok);
      if (!ok) return refuse(QStringLiteral("bad real ") + text);
      return Value(number);
    }
    if (name == QLatin1String("date")) {
      const QDateTime date = QDateTime::fromString(text.trimmed(), Qt::ISODate);
      if (!date.isValid()) return refuse(QStringLiteral("bad date ") + text);
      return Value(date);
    }
    // Base64 decoding skips characters outside its alphabet, so line breaks and indentation in the
    // data do no harm.
    if (name == QLatin1String("data")) return Value(QByteArray::fromBase64(text.toLatin1()));
    return refuse(QStringLiteral("unknown element ") + name.toString());
  }

  std::optional<Value> dict(int depth) {
    ValueObject object;
    // The loop ends at the closing tag and also on an XML error. The partly filled object is
    // returned in both cases, and read tells them apart.
    while (xml_.readNextStartElement()) {
      if (xml_.name() != QLatin1String("key")) return refuse(QStringLiteral("dict entry without key"));
      const QString key = xml_.readElementText();
      if (!xml_.readNextStartElement()) return refuse(QStringLiteral("key without value: ") + key);
      std::optional<Value> value = element(depth + 1);
      // problem_ already holds the reason from the inner element, so it is passed up untouched.
      if (!value) return std::nullopt;
      // For a repeated key the last value wins.
      object[key] = std::move(*value);
    }
    return Value(std::move(object));
  }

  std::optional<Value> array(int depth) {
    ValueArray values;
    while (xml_.readNextStartElement()) {
      std::optional<Value> value = element(depth + 1);
      if (!value) return std::nullopt;
      values.push_back(std::move(*value));
    }
    return Value(std::move(values));
  }

  std::optional<Value> refuse(const QString& why) {
    problem_ = why;
    return std::nullopt;
  }

  QXmlStreamReader xml_;
  QString problem_;
};

// Writes one value at the writer's current place, calling itself for the elements of arrays and
// dicts.
void writeValue(QXmlStreamWriter& xml, const Value& value) {
  switch (value.kind()) {
    case Value::Kind::Missing:
    case Value::Kind::Null:
      return;
    case Value::Kind::Bool:
      xml.writeEmptyElement(value.toBool() ? "true" : "false");
      return;
    case Value::Kind::Int:
      xml.writeTextElement("integer", QString::number(value.toInt()));
      return;
    case Value::Kind::Double:
      // 17 significant digits bring every finite double back exactly; 0.1 is written as
      // 0.10000000000000001.
      xml.writeTextElement("real", QString::number(value.toDouble(), 'g', 17));
      return;
    case Value::Kind::Decimal:
      // Its own text, exact: an amount must not pass through a binary fraction.
      xml.writeTextElement("real", value.asDecimal()->toString());
      return;
    case Value::Kind::String:
    case Value::Kind::Url:
      xml.writeTextElement("string", value.toString());
      return;
    case Value::Kind::Bytes:
      xml.writeTextElement("data", QString::fromLatin1(value.toBytes().toBase64()));
      return;
    case Value::Kind::Date:
      // Converted to UTC so that the text names the same moment in any time zone: 12:00 at +02:00
      // becomes 10:00:00Z. Fractions of a second are dropped.
      xml.writeTextElement("date", value.toDate().toUTC().toString(Qt::ISODate));
      return;
    case Value::Kind::Array:
      xml.writeStartElement("array");
      // A null element writes nothing, so the later ones move up: 1, null, 3 becomes an array of
      // two.
      for (const Value& element : value.toArray()) writeValue(xml, element);
      xml.writeEndElement();
      return;
    case Value::Kind::Object:
      xml.writeStartElement("dict");
      for (const auto& [key, element] : value.toObject()) {
        // Skipped before the key is written; a key without a value would be refused by
        // Reader::dict.
        if (element.isNone()) continue;
        xml.writeTextElement("key", key);
        writeValue(xml, element);
      }
      xml.writeEndElement();
      return;
  }
}

}  // namespace

std::optional<Value> readPropertyList(const QByteArray& bytes, QString* error) {
  if (isBinaryPropertyList(bytes)) return readBinaryPropertyList(bytes, error);
  return Reader(bytes).read(error);
}

QByteArray writePropertyList(const Value& value) {
  QByteArray bytes;
  QXmlStreamWriter xml(&bytes);
  xml.setAutoFormatting(true);
  xml.setAutoFormattingIndent(-1);  // tabs, as property lists are usually indented
  xml.writeStartDocument();
  xml.writeDTD(
      QStringLiteral("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                     "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">"));
  xml.writeStartElement("plist");
  xml.writeAttribute("version", "1.0");
  // A missing or null top value leaves the plist element empty, which readPropertyList refuses.
  writeValue(xml, value);
  xml.writeEndElement();
  xml.writeEndDocument();
  return bytes;
}

}  // namespace qd
