// What the PDF writers need of documents: the paths of their stored files and, for stamped
// copies, their corner texts rendered from the library's four corner templates.

#ifndef QUILLDESK_EXPORT_DOCUMENT_PDFS_H_
#define QUILLDESK_EXPORT_DOCUMENT_PDFS_H_

#include "export/pdf_export.h"
#include "model/document_schema.h"
#include "model/settings_schema.h"

#include <memory>
#include <vector>

namespace qd {

using ExportDocuments = std::vector<std::shared_ptr<DocumentSchema>>;

// Documents without a stored file contribute nothing.
QStringList storedPdfPaths(const ExportDocuments& documents);
// shared: the library's shared settings record (null: no corner texts).
std::vector<StampSource> stampSources(const ExportDocuments& documents, const SettingsSchema* shared);
// The paper, duplex and stamping with the file's title and creator texts.
StampOptions stampOptions(const QSizeF& paper, bool duplex, bool stamping);

}  // namespace qd

#endif  // QUILLDESK_EXPORT_DOCUMENT_PDFS_H_
