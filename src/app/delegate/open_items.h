// What the items handed to the application are, decided before anything is read or any
// folder expanded: a link of the application's own schemes, libraries to open, invoice
// exports, import packages of the share program and files to import. Arguments, the
// bus's Open, drops and the share program all come through here.
//
// Thread-safe: pure functions (the file system is asked only through the facts given).

#ifndef QUILLDESK_APP_DELEGATE_OPEN_ITEMS_H_
#define QUILLDESK_APP_DELEGATE_OPEN_ITEMS_H_

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <vector>

namespace qd {

enum class ItemRole { library, invoiceExport, importPackage, file };

struct OpenItem {
  QUrl url;
  ItemRole role = ItemRole::file;
  // A regular file named "LedraMove-…": that file alone goes to the trash once imported.
  bool moveToTrashAfterImport = false;
};

struct OpenItemsPlan {
  // The first link of one of the own schemes; when set, every other item is ignored.
  std::optional<QUrl> link;
  std::vector<QUrl> libraries;
  std::vector<OpenItem> others;
  // Whether the library window is shown: an import package or a "LedraMove-" file hides it,
  // an invoice export shows it; the last item that decides wins.
  bool display = true;
};

// What the file system says of a local path.
struct PathFacts {
  bool isDirectory = false;
  bool isRegularFile = false;
};
using PathFactsLookup = std::function<PathFacts(const QString& path)>;
PathFacts pathFactsOnDisk(const QString& path);

// The own link schemes: "ledra", "quilldesk", "ledra2", "ledra-sync".
bool isOwnScheme(const QUrl& url);
inline const QString kMoveToTrashPrefix = QStringLiteral("LedraMove-");
inline const QString kLibrarySuffix = QStringLiteral(".quilldesk");
inline const QString kImportPackageSuffix = QStringLiteral("ledra-package");
inline const QString kInvoiceExportSuffix = QStringLiteral(".ledraimport");

// Items that are neither own links nor local files (web addresses, other schemes) are dropped.
OpenItemsPlan planOpenItems(const QList<QUrl>& urls, const PathFactsLookup& facts = pathFactsOnDisk);

// The PDF an "import" link carries in its query key "content": base64 (standard or URL-safe)
// of at most kMaximumLinkPDFBytes that begins with "%PDF-". Any web page can fire such a
// link, so anything else gives nothing and the reason in *refusal.
inline constexpr qsizetype kMaximumLinkPDFBytes = 50 * 1024 * 1024;
std::optional<QByteArray> pdfOfImportLink(const QUrl& link, QString* refusal = nullptr);

// What an import package asks for. Links are http and https only; files are the regular
// files directly inside its "Files" folder (no links to elsewhere, no folders).
struct ImportPackageContent {
  std::optional<QString> note;  // none without a readable Info.plist
  std::vector<QUrl> links;
  std::vector<QString> files;
};
ImportPackageContent readImportPackage(const QString& packagePath);

}  // namespace qd

#endif  // QUILLDESK_APP_DELEGATE_OPEN_ITEMS_H_
