/*
 * Looks for an invoice file name in a PDF held in memory and returns it as the PDF spells it. The
 * names come from two places, the embedded-files name tree first and the catalog's /AF array only
 * if the tree yields no match, and each is tested against one fixed list. Nothing here reads the
 * XML itself.
 */
#include "import/js/embedded_invoice.h"

#include <QStringList>
#include <exception>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFEmbeddedFileDocumentHelper.hh>
#include <qpdf/QPDFFileSpecObjectHelper.hh>
#include <string>
#include <vector>

#include "foundation/logger.h"

namespace qd {
namespace {

// A filespec dictionary may name its file several times (/UF, /F, older platform keys).
std::vector<std::string> namesOfFileSpec(QPDFFileSpecObjectHelper& fileSpec) {
  std::vector<std::string> names;
  // The map is sorted by key, so /F comes before /UF and its spelling is returned when both match.
  for (const auto& [key, name] : fileSpec.getFilenames()) names.push_back(name);
  return names;
}

std::optional<QString> firstInvoiceName(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    // /UF is UTF-8 after qpdf's decoding; /F of invoice names is plain ASCII.
    const QString fileName = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    if (isEmbeddedInvoiceFileName(fileName)) return fileName;
  }
  return std::nullopt;
}

}  // namespace

bool isEmbeddedInvoiceFileName(const QString& fileName) {
  static const QStringList kNames{QStringLiteral("factur-x.xml"), QStringLiteral("zugferd-invoice.xml"),
                                  QStringLiteral("xrechnung.xml")};
  // The whole name must match: "ZUGFeRD-invoice.xml" does, "my-factur-x.xml" does not.
  return kNames.contains(fileName, Qt::CaseInsensitive);
}

std::optional<QString> embeddedInvoiceFileName(const QByteArray& pdfData) {
  if (pdfData.isEmpty()) return std::nullopt;
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    // qpdf reads from this buffer without copying it, so pdfData has to outlive pdf.
    pdf.processMemoryFile("imported PDF", pdfData.constData(), static_cast<size_t>(pdfData.size()));

    QPDFEmbeddedFileDocumentHelper embeddedFiles(pdf);
    for (auto& [treeName, fileSpec] : embeddedFiles.getEmbeddedFiles()) {
      std::vector<std::string> names = namesOfFileSpec(*fileSpec);
      // Last, so the tree's key counts only when no name in the file specification matches.
      names.push_back(treeName);
      if (std::optional<QString> name = firstInvoiceName(names)) return name;
    }
    // PDF/A-3 names the files it carries on the catalog too, also without a name tree.
    QPDFObjectHandle associated = pdf.getRoot().getKey("/AF");
    if (associated.isArray()) {
      for (QPDFObjectHandle item : associated.aitems()) {
        // Without /EF the entry only refers to a file and embeds none.
        if (!item.isDictionary() || !item.hasKey("/EF")) continue;
        QPDFFileSpecObjectHelper fileSpec(item);
        if (std::optional<QString> name = firstInvoiceName(namesOfFileSpec(fileSpec))) return name;
      }
    }
  } catch (const std::exception& error) {
    // An exception in the name tree also skips the /AF pass; the result is then the same as for a
    // PDF without an invoice.
    LumoLogger::log().trace(QStringLiteral("No embedded files read: ") + QString::fromUtf8(error.what()));
  }
  return std::nullopt;
}

}  // namespace qd
