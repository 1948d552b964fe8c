/*
 * Runs the sample command from parsed arguments to exit code. The options are checked one after
 * another into a SampleLibraryOptions before anything touches the disk; then the package is
 * written, opened until filled, counted and closed. The exit code is 2 for a bad argument, 1 when
 * writing or opening fails and 0 on success, with messages on err and the counts on out.
 */
#include "import/sample/sample_command.h"

#include <QFileInfo>
#include <QUrl>

#include "import/sample/sample_library.h"
#include "import/sample/sample_pdfs.h"
#include "library/vx_ledra_library.h"

namespace qd {

namespace {

const QString kGenerate = QStringLiteral("generate-sample");

}  // namespace

std::vector<QCommandLineOption> sampleCommandOptions() {
  return {{kGenerate, QStringLiteral("Writes a sample library package and makes its PDFs."), QStringLiteral("package")},
          {QStringLiteral("count"), QStringLiteral("Sample documents (250)."), QStringLiteral("N")},
          {QStringLiteral("seed"), QStringLiteral("Seed of the sample data: the same seed and date give the same records."),
           QStringLiteral("S")},
          {QStringLiteral("lang"), QStringLiteral("Language of the sample texts: de or en (the locale's)."),
           QStringLiteral("language")},
          {QStringLiteral("reference-date"), QStringLiteral("Last day of the sample's two years (today)."),
           QStringLiteral("YYYY-MM-DD")}};
}

bool wantsSampleLibrary(const QCommandLineParser& parser) { return parser.isSet(kGenerate); }

int runSampleCommand(const QCommandLineParser& parser, QTextStream& out, QTextStream& err) {
  // An option that is not given keeps the struct's default, such as 250 documents and no seed.
  SampleLibraryOptions options;
  bool ok = true;
  if (parser.isSet(QStringLiteral("count"))) {
    // Text that is no number clears ok and yields 0, so ok is tested before the range.
    options.count = parser.value(QStringLiteral("count")).toLongLong(&ok);
    if (!ok || options.count < 1 || options.count > 100000) {
      err << "--count takes a number from 1 to 100000\n";
      return 2;
    }
  }
  if (parser.isSet(QStringLiteral("seed"))) {
    // toUInt refuses negative numbers and anything beyond 32 bits: 4294967295 passes, 4294967296
    // does not.
    options.seed = parser.value(QStringLiteral("seed")).toUInt(&ok);
    if (!ok) {
      err << "--seed takes a whole number from 0 to 4294967295\n";
      return 2;
    }
  }
  if (parser.isSet(QStringLiteral("reference-date"))) {
    options.referenceDate = QDate::fromString(parser.value(QStringLiteral("reference-date")), Qt::ISODate);
    // The optional is filled even when parsing fails, as for 2024-02-30, so the date itself has to
    // be tested.
    if (!options.referenceDate->isValid()) {
      err << "--reference-date takes a date like 2024-06-30\n";
      return 2;
    }
  }
  if (parser.isSet(QStringLiteral("lang"))) {
    const QString language = parser.value(QStringLiteral("lang"));
    if (language != QLatin1String("de") && language != QLatin1String("en")) {
      err << "--lang takes de or en\n";
      return 2;
    }
    options.locale = QLocale(language);
  }

  // A relative path is resolved against the working directory, which also makes the messages name
  // the full path.
  const QString package = QFileInfo(parser.value(kGenerate)).absoluteFilePath();
  const QUrl url = QUrl::fromLocalFile(package + QLatin1Char('/'));
  if (std::optional<QString> failure = generateFakeData(url, options)) {
    err << "The sample library was not written: " << *failure << '\n';
    return 1;
  }
  QString failure;
  std::shared_ptr<VXLedraLibrary> library = openFilledSampleLibrary(url, &failure);
  if (!library) {
    err << "The sample library " << package << ' ' << failure << '\n';
    return 1;
  }
  // Counted while the library is still open; close() comes after.
  const SampleLibraryCounts counts = sampleLibraryCounts(*library);
  library->close();
  out << counts.documents << " documents, " << counts.pdfs << " PDFs\n";
  return 0;
}

}  // namespace qd
