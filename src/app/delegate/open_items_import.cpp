/*
 * Hands planned items, or the PDF of a link, to the import module of an open library.
 * importOpenItems walks the items once with a single session: invoice exports go to the module
 * during the walk, while links and files are gathered into a list that is passed on at the end.
 * importLinkPDF makes a session of its own for its one document. Without an import module, neither
 * imports anything.
 */
#include "app/delegate/open_items_import.h"

#include "foundation/logger.h"
#include "import/module/vx_import.h"
#include "import/pasteboard/grand_total_import.h"
#include "library/vx_ledra_library.h"

namespace qd {

void importOpenItems(VXLedraLibrary& library, const std::vector<OpenItem>& items) {
  std::shared_ptr<VXImport> import = VXImport::of(library);
  if (!import) {
    LumoLogger::log().warn(QStringLiteral("The library has no import module; %1 items dropped").arg(items.size()));
    return;
  }
  auto session = std::make_shared<VXImportSession>();
  session->setManualMode(true);
  std::vector<ImportItem> list;
  for (const OpenItem& item : items) {
    switch (item.role) {
      case ItemRole::invoiceExport: {
        LumoLogger::log().dump("url", item.url.toString());
        if (std::optional<Value> records = grandTotalExportInFile(item.url.toLocalFile()))
          importFromGrandTotal(*import, *records, session);
        else
          LumoLogger::log().warn(QStringLiteral("No invoice export: %1").arg(item.url.toLocalFile()));
        break;
      }
      case ItemRole::importPackage: {
        const ImportPackageContent content = readImportPackage(item.url.toLocalFile());
        // A package without a note leaves the notes of an earlier one in place.
        if (content.note) session->setNotes(content.note);
        for (const QUrl& link : content.links) list.emplace_back(link);
        for (const QString& file : content.files) list.emplace_back(file);
        break;
      }
      case ItemRole::library:  // opened by the caller, never imported
        break;
      case ItemRole::file:
        // The path is registered with the session before importFiles receives that session.
        if (item.moveToTrashAfterImport) session->addPathToRemoveAfterImport(item.url.toLocalFile());
        list.emplace_back(item.url);
        break;
    }
  }
  import->kickOffImports();
  // The list stays empty when the event held only invoice exports, for example.
  if (!list.empty()) import->importFiles(list, session);
}

void importLinkPDF(VXLedraLibrary& library, const QByteArray& pdf) {
  std::shared_ptr<VXImport> import = VXImport::of(library);
  if (!import) return;
  auto session = std::make_shared<VXImportSession>();
  session->setManualMode(true);
  // Set only here; importOpenItems leaves this option alone.
  session->setSelectAfterImport(true);
  import->kickOffImports();
  import->addImportWithData(pdf, QStringLiteral("application/pdf"), session);
}

}  // namespace qd
