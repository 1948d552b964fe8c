/*
 * Builds the notice for a finished import batch and passes it to the notifier. One document is
 * fetched by the session's date; it supplies the title and amount of a single import and the uid
 * in the payload. The session's count chooses the wording, and its source adds a line.
 */
#include "import/module/import_summary.h"

#include "import/module/vx_import_session.h"
#include "model/document_display_values.h"
#include "model/document_schema.h"
#include "model/record_filters.h"
#include "model/schema_classes.h"
#include "platform/kit/notifier.h"
#include "uikit/localize.h"

namespace qd {
namespace {

// A document of the batch: every document of a session carries the session's date.
std::shared_ptr<DocumentSchema> batchDocument(const VXImportSession& session, ObjectContext& moc) {
  FetchRequest request(DocumentSchema::kEntityName);
  request.predicate = Predicate::format(kExistingFilter)
                          .andWith(Predicate::compare(QStringLiteral("importGroupDate"), ComparisonOperator::Equal,
                                                      Value(session.date())));
  // One record is enough, for a larger batch too. No sort order is set, so which document of
  // several comes back is left open.
  request.fetchLimit = 1;
  StoreError error;  // without the document the notice only counts
  auto records = moc.execute(request, &error);
  if (!records || records->empty()) return nullptr;
  return std::dynamic_pointer_cast<DocumentSchema>(records->front());
}

}  // namespace

ImportSummaryNotice importSummaryNotice(const VXImportSession& session, ObjectContext& moc) {
  ImportSummaryNotice notice;
  const std::shared_ptr<DocumentSchema> document = batchDocument(session, moc);
  const int64_t count = session.importCount();
  // A single import whose document was not found falls back to the counting title.
  if (count == 1 && document) {
    notice.title = document->title();
    notice.body = localize(QStringLiteral("%1: %2"))
                      .arg(dateString(*document), grossWithCurrencyString(*document).value_or(QString()));
  } else {
    notice.title = localize(QStringLiteral("%1 documents imported")).arg(count);
  }
  if (const std::optional<ObjectId> sourceId = session.sourceID()) {
    // Without a source record for the id the line is left out.
    if (auto source = std::dynamic_pointer_cast<SourceSchema>(moc.existingObject(*sourceId))) {
      const QString from = localize(QStringLiteral("From tracker: %1")).arg(source->title());
      // The line break is added only below a date and amount; with three documents the tracker
      // line is the whole body.
      notice.body = notice.body.isEmpty() ? from : notice.body + QLatin1Char('\n') + from;
    }
  }
  // Without a document or a uid the payload stays empty.
  if (document && !document->uid().isEmpty()) notice.payload.insert(QStringLiteral("uid"), document->uid());
  return notice;
}

void deliverImportSummary(const VXImportSession& session, ObjectContext& moc) {
  const ImportSummaryNotice notice = importSummaryNotice(session, moc);
  Notifier::shared().notify(notice.title, notice.body, {{QStringLiteral("default"), notice.title}}, notice.payload);
}

}  // namespace qd
