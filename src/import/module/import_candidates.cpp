/*
 * Turns a mixed list of paths and URLs into the ordered list to import. One pass drops repeats,
 * expands folders below home and keeps existing files, with a set of identities shared by given
 * items and files found in folders. A second pass over the survivors puts PDF paths in front.
 */
#include "import/module/import_candidates.h"

#include "library/new_library/create_library.h"
#include "platform/kit/file_listing.h"
#include "platform/kit/file_types.h"

#include <QFileInfo>

#include <set>

namespace qd {

namespace {

const QString kPdfType = QStringLiteral("application/pdf");

// Only "~" and "~/..." mean the home folder; "~ann/x" is an ordinary relative name, resolved
// against the working directory.
QString expandedPath(const QString& path) {
  QString expanded = path;
  if (expanded == QLatin1String("~") || expanded.startsWith(QLatin1String("~/")))
    expanded = QDir::homePath() + expanded.mid(1);
  return QDir::cleanPath(QFileInfo(expanded).absoluteFilePath());
}

// The added slash keeps "/home/ann2" out of "/home/ann". The folder is not inside itself.
bool isInside(const QString& path, const QString& folder) {
  const QString prefix = QDir::cleanPath(folder) + QLatin1Char('/');
  return path.startsWith(prefix);
}

// Orders items as they first appear by a key that names the same item twice only once: a
// path and the file URL of that path are one item.
QString identity(const ImportItem& item) {
  if (const auto* path = std::get_if<QString>(&item)) return QStringLiteral("file:") + expandedPath(*path);
  const QUrl& url = std::get<QUrl>(item);
  if (url.isLocalFile()) return QStringLiteral("file:") + expandedPath(url.toLocalFile());
  return url.toString();
}

}  // namespace

bool isLibraryPackage(const QString& path) {
  return vxIsDir(path) &&
         QFileInfo(path).fileName().endsWith(QLatin1Char('.') + kLibraryPackageSuffix, Qt::CaseInsensitive);
}

namespace {

// Whether the file lies inside a library package below folder: its database, change log and
// stored files are the library's own, never documents to import.
bool insideLibraryPackage(const QString& file, const QString& folder) {
  // Climbs from the file's own folder while the path is longer than folder, so folder itself is
  // not tested; the caller has already done that. For "/h/in/a/b.pdf" below "/h/in" only "/h/in/a"
  // is looked at.
  for (QString parent = QFileInfo(file).absolutePath(); parent.size() > folder.size();
       parent = QFileInfo(parent).absolutePath())
    if (isLibraryPackage(parent)) return true;
  return false;
}

}  // namespace

const QStringList& ownImportPackageTypes() {
  static const QStringList types{QStringLiteral("com.orvane.ledra.import"),
                                 QStringLiteral("de.pentrel.ledra.import-package"),
                                 QStringLiteral("de.pentrel.ledra.import-json")};
  return types;
}

QUrl qyFileURL(const QString& path) { return QUrl::fromLocalFile(expandedPath(path)); }

ImportCandidates importCandidates(const std::vector<ImportItem>& items, const QString& homeFolder) {
  ImportCandidates result;
  std::vector<ImportItem> candidates;
  std::set<QString> seen;
  const QString home = QDir::cleanPath(homeFolder);
  for (const ImportItem& item : items) {
    if (!seen.insert(identity(item)).second) continue;
    QUrl url;
    if (const auto* path = std::get_if<QString>(&item)) {
      if (path->isEmpty()) continue;
      url = qyFileURL(*path);
    } else
      url = std::get<QUrl>(item);
    if (!url.isValid() || !url.isLocalFile()) {
      // Anything that is no local file passes unchanged, without a test that it exists.
      candidates.push_back(item);
      continue;
    }
    const QString path = expandedPath(url.toLocalFile());
    if (isLibraryPackage(path)) continue;
    const bool folder = vxIsDir(path) && !vxIsFilePackage(path, ownImportPackageTypes());
    if (folder) {
      // A folder outside home gives nothing and is not reported as expanded; the same holds for
      // home itself.
      if (!isInside(path, home)) continue;
      result.expandedFolders.append(path);
      for (const QString& file : vxListAllVisibleFilesInSubFolders(path)) {
        if (insideLibraryPackage(file, path)) continue;
        // A file given alone and also found in its folder is queued once, at its first place.
        if (seen.insert(identity(ImportItem(file))).second) candidates.push_back(file);
      }
    } else if (vxIsFile(path) || vxIsFilePackage(path)) {
      // Keeps the item in the form it was given, path or URL, which decides its group below. A
      // path that does not exist ends here and is dropped.
      candidates.push_back(item);
    }
  }
  std::vector<ImportItem> pdfs;
  std::vector<ImportItem> others;
  // Walking backwards, insertion at the front restores the order of the PDFs while the others come
  // out reversed: a.pdf, b.png, c.pdf, d.xml become a.pdf, c.pdf, d.xml, b.png. A PDF given as a
  // URL counts among the others.
  for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
    const auto* path = std::get_if<QString>(&*it);
    if (path && vxFileUTI(expandedPath(*path)) == kPdfType)
      pdfs.insert(pdfs.begin(), *it);
    else
      others.push_back(*it);
  }
  result.items = std::move(pdfs);
  result.items.insert(result.items.end(), others.begin(), others.end());
  return result;
}

}  // namespace qd
