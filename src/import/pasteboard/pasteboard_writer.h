// The clipboard data of copied or dragged documents: one QMimeData for the whole selection.
//
// It carries the three generations of the own item format, each listing every document in
// list order, and real copies of the documents' stored files: Linux has no files that are
// written on demand, so each file is copied at once into a fresh numbered folder of the
// library's temporary folder under its export name, and the copies are offered as a URI list
// and as file-manager copied files. A document without a stored file gets no file entry.
//
// Main thread, with documents of the library's main context.

#ifndef QUILLDESK_IMPORT_PASTEBOARD_PASTEBOARD_WRITER_H_
#define QUILLDESK_IMPORT_PASTEBOARD_PASTEBOARD_WRITER_H_

#include "model/document_schema.h"
#include "platform/kit/value.h"

#include <QMimeData>

#include <memory>
#include <vector>

namespace qd {

class VXLedraLibrary;

using DocumentList = std::vector<std::shared_ptr<DocumentSchema>>;

// The three generations for the documents. "id" of the third is the library's uid, a fresh
// uid without library.
Value ownItemGeneration1(const DocumentList& documents);
Value ownItemGeneration2(const DocumentList& documents);
Value ownItemGeneration3(const DocumentList& documents, const std::shared_ptr<VXLedraLibrary>& library);

// What a copy or a drag of the documents puts on the clipboard.
std::unique_ptr<QMimeData> pasteboardDataForDocuments(const DocumentList& documents,
                                                      const std::shared_ptr<VXLedraLibrary>& library);

}  // namespace qd

#endif  // QUILLDESK_IMPORT_PASTEBOARD_PASTEBOARD_WRITER_H_
