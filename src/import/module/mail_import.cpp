/*
 * Searches and rewrites parsed mail for an import, with no state kept between calls.
 */
#include "import/module/mail_import.h"

namespace qd {

namespace {
const QString kHead = QStringLiteral("<head>");
// Repeats the opening tag because the replacement swallows the matched one; the body's own closing
// tag still ends the head.
const QString kStyledHead = QStringLiteral(
    "<head><style>\nbody {margin: 2em; font-family: Helvetica, Arial, sans-serif, sans;}\n</style>");
}  // namespace

const MailPart* firstPDFAttachment(const MailMessage& message) {
  for (const MailPart& part : message.attachments()) {
    // One sign is enough: an attachment typed application/octet-stream but named SCAN.PDF is
    // taken.
    if (part.mimeType == QLatin1String("application/pdf") ||
        part.fileName.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) || part.data.startsWith("%PDF"))
      return &part;
  }
  return nullptr;
}

QString styledMailBody(const QString& html) {
  QString styled = html;
  styled.replace(kHead, kStyledHead);
  return styled;
}

QHash<QString, HTMLResource> mailResources(const MailMessage& message) {
  QHash<QString, HTMLResource> resources;
  // Of two parts with the same Content-ID, the later one stays.
  for (const MailPart& part : message.inlineParts())
    resources.insert(part.contentId, HTMLResource{part.mimeType.toLatin1(), part.data});
  return resources;
}

}  // namespace qd
