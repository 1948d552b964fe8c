// Where a finder's match stands in the searched text, in UTF-16 units of that text.

#ifndef QUILLDESK_IMPORT_PARSERS_TEXT_RANGE_H_
#define QUILLDESK_IMPORT_PARSERS_TEXT_RANGE_H_

#include <QString>

namespace qd {

struct TextRange {
  qsizetype location = 0;
  qsizetype length = 0;

  // "{location, length}", the form outward result entries carry.
  QString toString() const { return QStringLiteral("{%1, %2}").arg(location).arg(length); }
  friend bool operator==(const TextRange&, const TextRange&) = default;
};

}  // namespace qd

#endif  // QUILLDESK_IMPORT_PARSERS_TEXT_RANGE_H_
