// The import package the share program hands to the application: a folder named
// "<unique>ledra-package" holding Files/ (a copy of every shared file) and Info.plist with
// "note", "urls" (the shared web links, each once) and "items" (per shared item its type
// identifiers, the one chosen and its file-name extension). Info.plist is written last and
// atomically: a package without it is one still being written.
//
// Main thread.

#ifndef QUILLDESK_SHARE_IMPORT_PACKAGE_WRITER_H_
#define QUILLDESK_SHARE_IMPORT_PACKAGE_WRITER_H_

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <vector>

#include "platform/kit/value.h"

namespace qd {

inline const QString kDefaultShareNote = QStringLiteral("Import via Share Dialog");

// What one shared item is: a local file or a web link.
struct SharedItem {
  QString path;  // a file; empty for a link
  QUrl link;     // http or https
};

// The chosen identifier and extension of an item, in the order of the tests: PDF, image,
// mail message, mail message of the mail application, link; else none.
struct SharedItemType {
  QStringList registeredTypeIdentifiers;
  QString identifier;
  QString extension;
};
SharedItemType sharedItemType(const SharedItem& item);

// The items as given on the command line: http and https links stay links, everything else
// is a path (a file URL's path), made absolute.
std::vector<SharedItem> sharedItemsOf(const QStringList& arguments);

struct WrittenPackage {
  QString path;
  QStringList files;  // the names in Files/
};

// Writes the package into folder (made when missing). Nothing, with *error, when a file
// cannot be read or the package cannot be written; a failed package is removed again.
std::optional<WrittenPackage> writeImportPackage(const QString& folder, const std::vector<SharedItem>& items,
                                                 const QString& note, QString* error);

// $XDG_CACHE_HOME/quilldesk/share: packages stay there after the program ends, until imported.
QString sharePackageFolder();

}  // namespace qd

#endif  // QUILLDESK_SHARE_IMPORT_PACKAGE_WRITER_H_
