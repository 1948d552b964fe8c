// QyTagsTransformer: a document's tags as the titles its token field shows, and edited
// titles back as tag records. Forward: the titles in the locale's order, empty titles
// left out. Reverse: for each title the live tag of exactly that title in the library's
// main context (unsaved ones included), else one new unsaved tag. A deleted tag is never
// reused: the document would not show it, so its token would vanish. Main thread only.

#ifndef QUILLDESK_INSPECTOR_PANELS_TAGS_TRANSFORMER_H_
#define QUILLDESK_INSPECTOR_PANELS_TAGS_TRANSFORMER_H_

#include "model/schema_classes.h"
#include "platform/store/object_context.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace qd {

class QyTagsTransformer {
 public:
  static QStringList transformedValue(const std::vector<std::shared_ptr<TagSchema>>& tags);
  // Empty without context.
  static std::vector<std::shared_ptr<TagSchema>> reverseTransformedValue(const QStringList& titles, ObjectContext* moc);
};

}  // namespace qd

#endif  // QUILLDESK_INSPECTOR_PANELS_TAGS_TRANSFORMER_H_
