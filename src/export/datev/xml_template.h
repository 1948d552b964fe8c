// Writing an XML file from a template: the template's root element with its namespaces,
// attributes and content, then added attributes, then added children, pretty-printed.

#ifndef QUILLDESK_EXPORT_DATEV_XML_TEMPLATE_H_
#define QUILLDESK_EXPORT_DATEV_XML_TEMPLATE_H_

#include <QByteArray>
#include <QString>
#include <QXmlStreamWriter>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace qd {

using XmlAttributes = std::vector<std::pair<QString, QString>>;

// The template's bytes from the resource; nothing when it is missing.
std::optional<QByteArray> loadXmlTemplate(const QString& resourceName);

// Nothing when the template is no XML with a root element. Attributes the template's root
// already has are replaced.
std::optional<QByteArray> writeFromXmlTemplate(const QByteArray& templateXml, const XmlAttributes& rootAttributes,
                                               const std::function<void(QXmlStreamWriter&)>& appendChildren);

}  // namespace qd

#endif  // QUILLDESK_EXPORT_DATEV_XML_TEMPLATE_H_
