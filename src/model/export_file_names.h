// The file name under which a document is exported, dragged out or attached (its promised
// file name), made from the library's export template (sTemplateExport), and the names of one
// export made unique.
//
// The names of the last export are kept in one process-wide cache from document uid to name,
// so that a document keeps answering its unique name until the next export replaces them.
// A rendered name is a relative path that cannot leave the folder it is placed in.
//
// Not thread-safe: the cache has no lock; one thread at a time makes and reads the names
// (the main thread for documents of the main context).

#ifndef QUILLDESK_MODEL_EXPORT_FILE_NAMES_H_
#define QUILLDESK_MODEL_EXPORT_FILE_NAMES_H_

#include "model/document_schema.h"
#include "platform/store/property_table.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace qd {

// The export name without extension: the template rendered as a file path, a final ".pdf"
// (in any case) dropped; "ledra-export" when nothing is left.
QString promisedFileNameTorso(const DocumentSchema& document);
// The cached name of the last export, else the torso followed by ".pdf".
QString promisedFileName(const DocumentSchema& document);
// One name per document, in the given order, each different from the ones before
// (case-sensitively): "scan.pdf", "scan 1.pdf", "scan 2.pdf". withoutFolder keeps only the
// last path component. Replaces the whole cache.
QStringList uniquePromisedFileNamesForDocumentEntities(const std::vector<std::shared_ptr<DocumentSchema>>& documents,
                                                       bool withoutFolder);

// Adds promisedFileName, which changes with the attribute asset.
void addExportFileNameProperties(PropertyTable& table);

}  // namespace qd

#endif  // QUILLDESK_MODEL_EXPORT_FILE_NAMES_H_
