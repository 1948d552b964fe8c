/*
 * Writes a value tree as an XML property list: the public function sets up the document frame, and
 * a recursive helper picks the element for each value by its kind. Containers call the helper
 * again for their members.
 */
#include "import/commands/property_list.h"

#include <QXmlStreamWriter>

namespace qd {

namespace {

void write(QXmlStreamWriter& xml, const Value& value) {
  switch (value.kind()) {
    case Value::Kind::Bool:
      // Property lists express a Boolean as an empty element named true or false, not as text.
      xml.writeEmptyElement(value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
      break;
    case Value::Kind::Int:
      xml.writeTextElement(QStringLiteral("integer"), QString::number(value.toInt()));
      break;
    case Value::Kind::Double:
    case Value::Kind::Decimal:
      xml.writeTextElement(QStringLiteral("real"), value.toString());
      break;
    case Value::Kind::Date:
      xml.writeTextElement(QStringLiteral("date"), value.toDate().toUTC().toString(Qt::ISODate));
      break;
    case Value::Kind::Bytes:
      xml.writeTextElement(QStringLiteral("data"), QString::fromLatin1(value.toBytes().toBase64()));
      break;
    case Value::Kind::Array:
      xml.writeStartElement(QStringLiteral("array"));
      // Missing elements are dropped, so later ones move up: an array of 1, none and 3 is written
      // with two integers.
      for (const Value& element : value.toArray())
        if (!element.isNone()) write(xml, element);
      xml.writeEndElement();
      break;
    case Value::Kind::Object:
      xml.writeStartElement(QStringLiteral("dict"));
      for (const auto& [key, member] : value.toObject()) {
        // The check must precede the key, since each key in a dict has to be followed by its
        // value.
        if (member.isNone()) continue;
        xml.writeTextElement(QStringLiteral("key"), key);
        write(xml, member);
      }
      xml.writeEndElement();
      break;
    // Kinds without a case of their own end up as strings.
    default:
      xml.writeTextElement(QStringLiteral("string"), value.toString());
      break;
  }
}

}  // namespace

QByteArray xmlPropertyList(const Value& value) {
  QByteArray bytes;
  QXmlStreamWriter xml(&bytes);
  xml.setAutoFormatting(true);
  xml.writeStartDocument();
  xml.writeDTD(QStringLiteral(
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">"));
  xml.writeStartElement(QStringLiteral("plist"));
  xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
  write(xml, value);
  xml.writeEndElement();
  xml.writeEndDocument();
  return bytes;
}

}  // namespace qd
