// What a list of dropped or opened items becomes before it is queued: folders expanded into
// their visible files, repeated items taken once, paths of PDFs first.
//
// Only folders inside the user's home folder are expanded, so that dropping "/" or a
// mounted disk never walks a whole file system. The application's own import packages are
// folders too and are expanded; other file packages count as one file.
//
// Runs on the caller's thread and touches only the file system.

#ifndef QUILLDESK_IMPORT_MODULE_IMPORT_CANDIDATES_H_
#define QUILLDESK_IMPORT_MODULE_IMPORT_CANDIDATES_H_

#include <QDir>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <variant>
#include <vector>

namespace qd {

// An item to import: a path text (folder listings give paths) or a URL, file or web.
using ImportItem = std::variant<QString, QUrl>;

struct ImportCandidates {
  std::vector<ImportItem> items;
  // Folders that were expanded: each may be offered for watching.
  QStringList expandedFolders;
};

// The own package types that are expanded like folders.
const QStringList& ownImportPackageTypes();

// A library package ("Books.quilldesk", a folder): what it holds is no document to import.
bool isLibraryPackage(const QString& path);

// Steps: the items as a set; "~" expanded and paths standardised; folders below homeFolder
// expanded into their visible files; existing files kept; web URLs kept unchanged; then the
// PDFs given as paths first in their order, every other candidate after them in reverse order.
// Library packages, given or inside a folder, give nothing.
ImportCandidates importCandidates(const std::vector<ImportItem>& items,
                                  const QString& homeFolder = QDir::homePath());

// "~" expanded and the path made absolute and clean, as a local file URL.
QUrl qyFileURL(const QString& path);

}  // namespace qd

#endif  // QUILLDESK_IMPORT_MODULE_IMPORT_CANDIDATES_H_
