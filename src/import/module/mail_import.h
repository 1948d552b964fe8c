// What an import takes from a mail message: the first PDF among its attachments, else its
// body, shown in the program's mail style with its inline pictures.

#ifndef QUILLDESK_IMPORT_MODULE_MAIL_IMPORT_H_
#define QUILLDESK_IMPORT_MODULE_MAIL_IMPORT_H_

#include "import/html/vx_process_html.h"
#include "platform/mail/mail_message.h"

#include <QHash>
#include <QString>

namespace qd {

// The first attachment that is a PDF by its type, its ".pdf" name or its "%PDF" start;
// null when there is none. Calendar entries, signatures and pictures are never taken.
const MailPart* firstPDFAttachment(const MailMessage& message);

// The body with the mail style after every "<head>"; a body without one stays as it is.
QString styledMailBody(const QString& html);

// The inline parts, by Content-ID, for the body's "cid:" addresses.
QHash<QString, HTMLResource> mailResources(const MailMessage& message);

}  // namespace qd

#endif  // QUILLDESK_IMPORT_MODULE_MAIL_IMPORT_H_
