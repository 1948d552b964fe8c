// The formats of `quilldesk export --format csv|folder|zip`: the CSV table alone, and the
// batch export into a folder or one ZIP archive with this device's switches or the outputs
// of --outputs. Main thread.

#ifndef QUILLDESK_APP_BATCH_EXPORT_COMMAND_H_
#define QUILLDESK_APP_BATCH_EXPORT_COMMAND_H_

#include "export/document_pdfs.h"
#include "import/commands/scripting_commands.h"

#include <QTextStream>

namespace qd {

bool isBatchExportFormat(const QString& format);
// The exit code: 1 when something failed (said on err, with the documents skipped).
int runBatchExportFormat(const ExportCommand& command, VXLedraLibrary& library, const ExportDocuments& documents,
                         QTextStream& out, QTextStream& err);

}  // namespace qd

#endif  // QUILLDESK_APP_BATCH_EXPORT_COMMAND_H_
