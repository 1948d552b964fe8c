/*
 * Loads XML templates from the program's resources and copies one through a reader and a writer,
 * token by token, into a new byte array. The copy is where the caller's attributes and children
 * are slipped in: the attributes at the root's start tag, the children just before its end tag.
 * Elements, attributes, namespaces and text pass through, while template comments are dropped.
 */
#include "export/datev/xml_template.h"

#include <QFile>
#include <QXmlStreamReader>

// Stands outside the namespace because Q_INIT_RESOURCE declares an external function and cannot be
// used inside one.
static void initDatevTemplates() { Q_INIT_RESOURCE(datev_templates); }

namespace qd {

std::optional<QByteArray> loadXmlTemplate(const QString& resourceName) {
  initDatevTemplates();
  QFile file(QStringLiteral(":/datev/") + resourceName);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return file.readAll();
}

std::optional<QByteArray> writeFromXmlTemplate(const QByteArray& templateXml, const XmlAttributes& rootAttributes,
                                               const std::function<void(QXmlStreamWriter&)>& appendChildren) {
  QXmlStreamReader reader(templateXml);
  QByteArray output;
  QXmlStreamWriter writer(&output);
  writer.setAutoFormatting(true);
  writer.setAutoFormattingIndent(2);
  writer.writeStartDocument();
  int depth = 0;
  bool rootSeen = false;
  while (!reader.atEnd()) {
    reader.readNext();
    if (reader.isStartElement()) {
      writer.writeStartElement(reader.qualifiedName().toString());
      // The reader reports xmlns declarations apart from the attributes, so they must be copied
      // here or the prefixes would lose their binding.
      for (const QXmlStreamNamespaceDeclaration& ns : reader.namespaceDeclarations()) {
        const QString name = ns.prefix().isEmpty() ? QStringLiteral("xmlns") : QStringLiteral("xmlns:") + ns.prefix().toString();
        writer.writeAttribute(name, ns.namespaceUri().toString());
      }
      for (const QXmlStreamAttribute& attribute : reader.attributes()) {
        const QString name = attribute.qualifiedName().toString();
        // Names are compared with their prefix, and on the root only. A replaced attribute is left
        // out here and written with the added ones below, since writing both would repeat it.
        const bool replaced = depth == 0 && std::any_of(rootAttributes.begin(), rootAttributes.end(),
                                                        [&](const auto& added) { return added.first == name; });
        if (!replaced) writer.writeAttribute(name, attribute.value().toString());
      }
      if (depth == 0) {
        rootSeen = true;
        for (const auto& [name, value] : rootAttributes) writer.writeAttribute(name, value);
      }
      ++depth;
    } else if (reader.isEndElement()) {
      // Depth falls to 0 only at the root's end tag, so the added children follow the template's
      // own content and are still inside the root.
      if (--depth == 0) appendChildren(writer);
      writer.writeEndElement();
    } else if (reader.isCharacters() && !reader.isWhitespace()) {
      writer.writeCharacters(reader.text().toString());
    }
  }
  // An error can surface after appendChildren has run, so a call of the callback does not mean
  // that the result is used.
  if (reader.hasError() || !rootSeen) return std::nullopt;
  writer.writeEndDocument();
  return output;
}

}  // namespace qd
