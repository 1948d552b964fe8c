// The sample library: a library package filled with generated documents, for trying the
// program out. Writing it (generateFakeData) puts the records of the sample-data script
// into the package's first transaction file and keeps the script's whole answer as
// "fake.json"; the PDFs of the documents are made at the next opening (sample_pdfs.h).
//
// Threads: generateFakeData runs on any thread but the main one may run it too (the script
// is called synchronously); it touches no open library.

#ifndef QUILLDESK_IMPORT_SAMPLE_SAMPLE_LIBRARY_H_
#define QUILLDESK_IMPORT_SAMPLE_SAMPLE_LIBRARY_H_

#include <QDate>
#include <QLocale>
#include <QString>
#include <QUrl>
#include <cstdint>
#include <optional>

#include "import/js/javascript_api.h"

namespace qd {

// The script's answer kept in the package until every PDF of it has been made.
inline const QString kFakeDataFileName = QStringLiteral("fake.json");

struct SampleLibraryOptions {
  int64_t count = 250;
  // Both set: the same records at every generation.
  std::optional<uint32_t> seed;
  std::optional<QDate> referenceDate;
  QLocale locale;  // the language of the texts
  QString scriptFolder = JavascriptApi::defaultScriptFolder();
};

// Writes the package at url (a folder that does not exist yet, or an empty one): info file,
// "Settings.plist" with the currency EUR, the transaction file of the records, an empty
// assets folder and "fake.json". Refused, writing nothing, for anything else at url. What
// failed, or none; a package whose script gave nothing is still an empty library.
std::optional<QString> generateFakeData(const QUrl& url, const SampleLibraryOptions& options = {});

}  // namespace qd

#endif  // QUILLDESK_IMPORT_SAMPLE_SAMPLE_LIBRARY_H_
