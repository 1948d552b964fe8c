/*
 * Generates a sample package on the first request for a seed, keeps its URL in a static map for
 * later requests, and opens libraries from it once the sync engine is installed.
 */
#include "sample_library.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <map>

#include "import/sample/sample_library.h"
#include "import/sample/sample_pdfs.h"
#include "library/library_sync_engine.h"
#include "library/vx_ledra_library.h"

namespace qd::testing {

QUrl samplePackage(uint32_t seed) {
  static QTemporaryDir folder;
  static std::map<uint32_t, QUrl> made;
  auto found = made.find(seed);
  if (found != made.end()) return found->second;
  const QUrl url = QUrl::fromLocalFile(folder.filePath(QStringLiteral("sample-%1.quilldesk/").arg(seed)));
  SampleLibraryOptions options;
  options.seed = seed;
  // A fixed date and locale keep the day and the machine of the run out of the options.
  options.referenceDate = QDate(2024, 6, 30);
  options.locale = QLocale(QLocale::English);
  std::optional<QString> failure = generateFakeData(url, options);
  // The text is streamed only when the expectation fails, so failure is dereferenced only when it
  // holds one.
  EXPECT_FALSE(failure) << failure->toStdString();
  made.emplace(seed, url);
  return url;
}

std::shared_ptr<VXLedraLibrary> openSampleLibrary(uint32_t seed) {
  installLibrarySyncEngine();
  QString failure;
  std::shared_ptr<VXLedraLibrary> library = openFilledSampleLibrary(samplePackage(seed), &failure);
  EXPECT_TRUE(library) << failure.toStdString();
  return library;
}

}  // namespace qd::testing
