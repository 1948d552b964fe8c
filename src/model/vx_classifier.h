// VXClassifier: the sender fingerprint of a document. Letters from one sender begin with the
// same letterhead, so the first two meaningful lines of the text, reduced to lower-case
// ASCII words of three letters or more, make a short text (9 to 12 characters, or empty)
// that the import stores in the document's metaData and the contact guess compares.
//
// Pure functions of the text; any thread (a document only on its context's queue).

#ifndef QUILLDESK_MODEL_VX_CLASSIFIER_H_
#define QUILLDESK_MODEL_VX_CLASSIFIER_H_

#include <QString>
#include <QStringList>

namespace qd {

class DocumentSchema;

class VXClassifier {
 public:
  VXClassifier() = delete;

  // One entry: the first two cleaned lines that are not empty and do not begin with
  // "rechnung", "invoice", "order" or "bestelln", each followed by a space, the second one
  // not (so one kept line leaves a trailing space). Empty when no line is kept.
  static QStringList tokensForContent(const QString& content);
  // The first 12 characters of the tokens, white space made single; "" when shorter than 9.
  static QString tokenStringForContent(const QString& content);
  // The fingerprint of the document's content as it is now, whatever its metaData says.
  static QString tokenStringForPosition(const DocumentSchema& document);
};

}  // namespace qd

#endif  // QUILLDESK_MODEL_VX_CLASSIFIER_H_
