/*
 * Turns command-line arguments into items, and items into a package folder. An item is a link
 * exactly when its path is empty, and both sharedItemType and writeImportPackage branch on that.
 * The type found for an item decides whether its file is copied and which extension a bare name
 * gets. writeImportPackage collects entries and links while it copies, then writes Info.plist once
 * all copies have succeeded.
 */
#include "share/import_package_writer.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStandardPaths>

#include <set>

#include "foundation/uid.h"
#include "library/property_list.h"
#include "platform/kit/atomic_file.h"
#include "platform/kit/uniform_types.h"

namespace qd {

namespace {

// The order matters: the type's own name comes first, then its aliases, then its ancestors, so the
// first identifier is normally the most specific. sharedItemType takes that one for images. MIME
// names without a known identifier are left out, and repeated identifiers appear once.
QStringList typeIdentifiersOf(const QMimeType& type) {
  QStringList identifiers;
  for (const QString& mime : QStringList{type.name()} + type.aliases() + type.allAncestors()) {
    const std::optional<QString> uti = utiForMIME(mime);
    if (uti && !identifiers.contains(*uti)) identifiers.append(*uti);
  }
  return identifiers;
}

// "scan.pdf", then "scan-2.pdf", "scan-3.pdf": two shared files of one name are two files.
QString freeName(const QDir& folder, const QString& name) {
  if (!folder.exists(name)) return name;
  const QFileInfo info(name);
  // Only the last suffix is split off, so a second "scan.tar.gz" becomes "scan.tar-2.gz".
  const QString base = info.completeBaseName();
  const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
  for (int n = 2;; ++n) {
    const QString candidate = QStringLiteral("%1-%2%3").arg(base).arg(n).arg(suffix);
    if (!folder.exists(candidate)) return candidate;
  }
}

Value itemEntry(const SharedItemType& type) {
  ValueArray identifiers;
  for (const QString& identifier : type.registeredTypeIdentifiers) identifiers.push_back(Value(identifier));
  return ValueObject{{QStringLiteral("registeredTypeIdentifiers"), Value(std::move(identifiers))},
                     {QStringLiteral("identifier"), Value(type.identifier)},
                     {QStringLiteral("extension"), Value(type.extension)}};
}

}  // namespace

std::vector<SharedItem> sharedItemsOf(const QStringList& arguments) {
  std::vector<SharedItem> items;
  for (const QString& argument : arguments) {
    const QUrl url(argument, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
      items.push_back({QString(), url});
    else
      items.push_back({QFileInfo(url.isLocalFile() ? url.toLocalFile() : argument).absoluteFilePath(), QUrl()});
  }
  return items;
}

// An unrecognised file keeps its registered identifiers but has an empty identifier and extension;
// writeImportPackage reads the empty identifier as "do not copy".
SharedItemType sharedItemType(const SharedItem& item) {
  SharedItemType type;
  if (item.path.isEmpty()) {
    type.registeredTypeIdentifiers = {QStringLiteral("public.url")};
    type.identifier = QStringLiteral("public.url");
    return type;
  }
  const QMimeType mime = QMimeDatabase().mimeTypeForFile(item.path);
  type.registeredTypeIdentifiers = typeIdentifiersOf(mime);
  const bool emlx = QFileInfo(item.path).suffix().compare(QLatin1String("emlx"), Qt::CaseInsensitive) == 0;
  if (mime.inherits(QStringLiteral("application/pdf"))) {
    type.identifier = QStringLiteral("com.adobe.pdf");
    type.extension = QStringLiteral("pdf");
  } else if (mime.name().startsWith(QLatin1String("image/"))) {
    // An image type without any known identifier falls back to public.tiff, and the extension then
    // follows from that identifier.
    type.identifier = type.registeredTypeIdentifiers.value(0, QStringLiteral("public.tiff"));
    type.extension = filenameExtensionForUTI(type.identifier).value_or(QString());
  } else if (emlx) {
    type.identifier = QStringLiteral("com.apple.mail.emlx");
    type.extension = QStringLiteral("emlx");
  } else if (mime.inherits(QStringLiteral("message/rfc822"))) {
    type.identifier = QStringLiteral("com.apple.mail.email");
    type.extension = QStringLiteral("eml");
  }
  return type;
}

// The generic cache location does not include the application's name, so the folder does not
// depend on what name the program registers.
QString sharePackageFolder() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
      .filePath(QStringLiteral("quilldesk/share"));
}

// error must not be null, as each failure writes to it. The folder name is newly generated for
// each call, so a failure can remove the whole folder without touching other packages.
std::optional<WrittenPackage> writeImportPackage(const QString& folder, const std::vector<SharedItem>& items,
                                                 const QString& note, QString* error) {
  WrittenPackage package;
  package.path = QDir(folder).filePath(qyUUID() + QStringLiteral("-ledra-package"));
  const QDir files(QDir(package.path).filePath(QStringLiteral("Files")));
  auto fail = [&](const QString& why) -> std::optional<WrittenPackage> {
    *error = why;
    QDir(package.path).removeRecursively();
    return std::nullopt;
  };
  if (!QDir().mkpath(files.path())) return fail(QStringLiteral("The folder %1 could not be made").arg(files.path()));
  ValueArray entries;
  ValueArray links;
  std::set<QString> seenLinks;
  for (const SharedItem& item : items) {
    const SharedItemType type = sharedItemType(item);
    // Each item gets an entry, repeated links and unsupported files included, so "items" can be
    // longer than "urls" and Files/ together. The same link given twice makes two entries and one
    // URL.
    entries.push_back(itemEntry(type));
    if (item.path.isEmpty()) {
      const QString link = item.link.toString(QUrl::FullyEncoded);
      if (seenLinks.insert(link).second) links.push_back(Value(link));
      continue;
    }
    // Folders fail here too, and one bad item ends the whole package.
    if (!QFileInfo(item.path).isFile()) return fail(QStringLiteral("No file at %1").arg(item.path));
    // An unsupported type keeps only its entry, as nothing could import it.
    if (type.identifier.isEmpty()) continue;
    QString name = QFileInfo(item.path).fileName();
    // The extension is added before freeName looks for a clash. A PDF named "scan" becomes
    // "scan.pdf" and, if that is taken, "scan-2.pdf".
    if (QFileInfo(name).suffix().isEmpty() && !type.extension.isEmpty()) name += QLatin1Char('.') + type.extension;
    name = freeName(files, name);
    if (!QFile::copy(item.path, files.filePath(name)))
      return fail(QStringLiteral("The file %1 could not be copied").arg(item.path));
    package.files.append(name);
  }
  const Value info = ValueObject{{QStringLiteral("note"), Value(note)},
                                 {QStringLiteral("urls"), Value(std::move(links))},
                                 {QStringLiteral("items"), Value(std::move(entries))}};
  QString writeError;
  if (!writeFileAtomically(QDir(package.path).filePath(QStringLiteral("Info.plist")), writePropertyList(info), &writeError))
    return fail(QStringLiteral("Info.plist could not be written: %1").arg(writeError));
  return package;
}

}  // namespace qd
