// The text of an XML file in the encoding it is written in: its byte order mark first, then
// the encoding its declaration names, else UTF-8 as XML itself prescribes.

#ifndef QUILLDESK_IMPORT_JS_XML_TEXT_H_
#define QUILLDESK_IMPORT_JS_XML_TEXT_H_

#include <QByteArray>
#include <QString>
#include <variant>

namespace qd {

// The reason an XML file cannot be decoded, as the user reads it.
struct XmlTextError {
  QString reason;
};

// The decoded text. An error for an encoding this system cannot decode and for bytes that
// are not valid in the encoding they claim (a Latin-1 file declared as UTF-8).
std::variant<QString, XmlTextError> xmlTextOf(const QByteArray& data);

}  // namespace qd

#endif  // QUILLDESK_IMPORT_JS_XML_TEXT_H_
