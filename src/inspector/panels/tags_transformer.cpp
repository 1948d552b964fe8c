/*
 * Converts between tag records and their titles. The way back looks up each title in the context
 * and inserts a record where none is found; it does not save, which is left to the caller.
 */
#include "inspector/panels/tags_transformer.h"

#include "foundation/logger.h"
#include "platform/store/collation.h"
#include "platform/store/context_operations.h"
#include "platform/store/fetch_request.h"

#include <algorithm>

namespace qd {

QStringList QyTagsTransformer::transformedValue(const std::vector<std::shared_ptr<TagSchema>>& tags) {
  QStringList titles;
  for (const std::shared_ptr<TagSchema>& tag : tags) {
    const QString title = tag ? tag->text(QStringLiteral("title")).value_or(QString()) : QString();
    if (!title.isEmpty()) titles << title;
  }
  std::sort(titles.begin(), titles.end(), [](const QString& a, const QString& b) {
    // The case-sensitive comparison gives titles that differ only in case a fixed order.
    return localizedCompare(a, b, CaseSensitivity::Sensitive) < 0;
  });
  return titles;
}

std::vector<std::shared_ptr<TagSchema>> QyTagsTransformer::reverseTransformedValue(const QStringList& titles,
                                                                                 ObjectContext* moc) {
  std::vector<std::shared_ptr<TagSchema>> tags;
  if (!moc) return tags;
  for (const QString& title : titles) {
    FetchRequest request{QString(TagSchema::kEntityName)};
    request.predicate = Predicate::format(QStringLiteral("title = %@ AND deleted_ <> TRUE"), {Value(title)});
    request.fetchLimit = 1;
    const std::optional<std::vector<RecordPtr>> found = qyFetchRequest(*moc, request);
    if (!found) {
      // A failed fetch does not tell whether the tag exists, so the title is skipped; inserting
      // one here could make a duplicate. The result can therefore be shorter than titles.
      LumoLogger::log().warn(QStringLiteral("Error fetching tags: ") + title);
      continue;
    }
    std::shared_ptr<TagSchema> tag = found->empty() ? nullptr : std::dynamic_pointer_cast<TagSchema>(found->front());
    if (!tag) {
      // Reached only after a fetch that succeeded without giving a tag.
      tag = std::dynamic_pointer_cast<TagSchema>(moc->insertNewObject(TagSchema::kEntityName));
      if (!tag) continue;
      tag->setValue(QStringLiteral("title"), title);
    }
    tags.push_back(std::move(tag));
  }
  return tags;
}

}  // namespace qd
