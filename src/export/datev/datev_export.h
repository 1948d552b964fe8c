// The DATEV package of a list of documents: a flat ZIP archive with "document.xml" (one
// `document` per exported document), and per document its stored PDF and its ledger file,
// both named by a fresh 14-character id.
//
// A document is exported when it has a gross other than zero, a date and a stored PDF that
// exists; the others are skipped (logged) and appear nowhere in the package. The package is
// made in a private working folder (removed on every path) and renamed into place at the
// end, so a failed export leaves no archive and never a half-written one. Main thread.

#ifndef QUILLDESK_EXPORT_DATEV_DATEV_EXPORT_H_
#define QUILLDESK_EXPORT_DATEV_DATEV_EXPORT_H_

#include "model/document_schema.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace qd {

// DATEV's document index takes 1 to 4,999 documents.
inline constexpr int kDatevMaxDocuments = 4999;

struct DatevExportResult {
  int exported = 0;
  QStringList skippedUids;
  std::optional<QString> error;  // nothing was written when set
};

// libraryCurrency stands in for documents without a currency code ("EUR" when empty).
DatevExportResult exportDATEVForPositions(const std::vector<std::shared_ptr<DocumentSchema>>& documents,
                              const QString& archivePath, const QString& libraryCurrency);

}  // namespace qd

#endif  // QUILLDESK_EXPORT_DATEV_DATEV_EXPORT_H_
