// The notification that sums up a finished import batch: how many documents came in, or
// the one document's title with its date and amount, and the watched folder it came from.
// Clicking it hands back the batch document's uid.
//
// Main thread (reads the main context).

#ifndef QUILLDESK_IMPORT_MODULE_IMPORT_SUMMARY_H_
#define QUILLDESK_IMPORT_MODULE_IMPORT_SUMMARY_H_

#include <QString>
#include <QVariantMap>

namespace qd {

class ObjectContext;
class VXImportSession;

struct ImportSummaryNotice {
  QString title;
  QString body;
  QVariantMap payload;  // {"uid": the batch document's uid} when there is one
};

ImportSummaryNotice importSummaryNotice(const VXImportSession& session, ObjectContext& moc);
// Shows it through the application's notifier.
void deliverImportSummary(const VXImportSession& session, ObjectContext& moc);

}  // namespace qd

#endif  // QUILLDESK_IMPORT_MODULE_IMPORT_SUMMARY_H_
