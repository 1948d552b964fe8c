/*
 * Collects from documents what the PDF writers take as input. One function gives a plain list of
 * paths, another gives one source per document with its corner texts, and the third fills the
 * options that go with them. Nothing is written here and no state is kept between calls.
 */
#include "export/document_pdfs.h"

#include "foundation/app_info.h"
#include "model/tokens/token_template.h"

#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <QLocale>

namespace qd {

QStringList storedPdfPaths(const ExportDocuments& documents) {
  QStringList paths;
  // Paths are not checked for existence, and skipped documents leave no gap, so the list's
  // positions need not match those of the documents.
  for (const auto& document : documents)
    if (std::optional<QUrl> file = document->qyAssetFileUrl(); file && file->isLocalFile()) paths.append(file->toLocalFile());
  return paths;
}

std::vector<StampSource> stampSources(const ExportDocuments& documents, const SettingsSchema* shared) {
  // The order fixes the meaning of the corner index, which drawCornerOverlays reads the same way:
  // top left, top right, bottom left, bottom right.
  static const std::array<QString, 4> kCornerTemplates{
      QStringLiteral("sTemplatePDFTopLeft"), QStringLiteral("sTemplatePDFTopRight"),
      QStringLiteral("sTemplatePDFBottomLeft"), QStringLiteral("sTemplatePDFBottomRight")};
  std::vector<StampSource> sources;
  sources.reserve(documents.size());
  for (const auto& document : documents) {
    // A source is added even without a PDF, with pdfPath left as it was constructed, so sources
    // and documents keep the same positions.
    StampSource source;
    // A file URL is computed, not checked: one whose file is not here counts as none.
    if (std::optional<QUrl> file = document->qyAssetFileUrl(); file && QFileInfo(file->toLocalFile()).isFile())
      source.pdfPath = file->toLocalFile();
    for (size_t corner = 0; shared && corner < kCornerTemplates.size(); ++corner)
      source.corners[corner] = stringForObject(*document, shared->text(kCornerTemplates[corner])).value_or(QString());
    sources.push_back(std::move(source));
  }
  return sources;
}

StampOptions stampOptions(const QSizeF& paper, bool duplex, bool stamping) {
  StampOptions options;
  options.paper = paper;
  options.duplex = duplex;
  options.stamping = stamping;
  // The date is today's in the default locale's long form, taken when the options are made.
  options.title = QStringLiteral("%1 - %2").arg(appName(), QLocale().toString(QDate::currentDate(), QLocale::LongFormat));
  options.creator = QStringLiteral("%1/%2 (EXPORT)").arg(appName(), QCoreApplication::applicationVersion());
  return options;
}

}  // namespace qd
