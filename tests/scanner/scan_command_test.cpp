// The scan command against SANE's test backend, read back with an independent PDF reader.

#include "import/commands/scan_command.h"
#include "import/module/vx_import.h"
#include "library/vx_ledra_library.h"
#include "model/document_schema.h"
#include "platform/store/context_operations.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qd {
namespace {

// Runs the command inside the test process and keeps what it wrote. The library path lies in a
// temporary directory of the fixture object, which gtest makes anew for each test, so no library
// is carried over.
class ScanCommandTest : public ::testing::Test {
 protected:
  // Returns the command's exit code. The streams append to out_ and err_, so text from an earlier
  // call in the same test is still there unless the caller clears it.
  int scan(const QStringList& options) {
    QTextStream out(&out_);
    QTextStream err(&err_);
    return runScanCommand(QStringList{QStringLiteral("scan"), QStringLiteral("--library"), package()} + options, out,
                          err);
  }
  QString package() const { return dir_.filePath(QStringLiteral("L.quilldesk")); }
  // The library's documents, read after the command closed it.
  template <typename Check>
  void withDocuments(Check check) {
    VXImport::registerWithLibraries();
    std::shared_ptr<VXLedraLibrary> library = VXLedraLibrary::create();
    // A failed ASSERT leaves only this helper: check is then not run, and the calling test goes on
    // with the failure recorded.
    ASSERT_FALSE(library->read(QUrl::fromLocalFile(package())));
    std::vector<std::shared_ptr<DocumentSchema>> documents;
    for (const RecordPtr& record : qyFetch(*library->moc(), DocumentSchema::kEntityName, std::nullopt).value_or(
             std::vector<RecordPtr>{}))
      if (auto document = std::dynamic_pointer_cast<DocumentSchema>(record)) documents.push_back(document);
    // The check runs before close(), because it resolves the documents' asset URLs through the
    // open library.
    check(*library, documents);
    library->close();
  }

  QTemporaryDir dir_;
  QString out_;
  QString err_;
};

// Without a scanner the program ends as it says, through the end of every backend SANE loaded
// (the genesys backend's end ran after its statics had gone, and the program crashed).
TEST_F(ScanCommandTest, WithoutAScannerTheProgramEndsSayingSo) {
  // SANE reads dll.conf for the names of the backends to load. This private copy names genesys
  // alone, so the test backend, which would offer devices, stays out of the search.
  QTemporaryDir config;
  ASSERT_TRUE(QFile::copy(QStringLiteral("/etc/sane.d/genesys.conf"), config.filePath(QStringLiteral("genesys.conf"))));
  QFile list(config.filePath(QStringLiteral("dll.conf")));
  ASSERT_TRUE(list.open(QIODevice::WriteOnly));
  list.write("genesys\n");
  list.close();
  // A separate process is needed because the end of the program is what is tested: a crash there
  // shows in the exit status and does not take the test runner down.
  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("SANE_CONFIG_DIR"), config.path());
  program.setProcessEnvironment(environment);
  program.start(QStringLiteral(QUILLDESK_PROGRAM), {"scan", "--library", package()});
  ASSERT_TRUE(program.waitForFinished(60000));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 1);
  EXPECT_EQ(program.readAllStandardOutput(), QByteArray());
  EXPECT_EQ(program.readAllStandardError(), QByteArray("No scanner found\n"));
  EXPECT_FALSE(QFileInfo::exists(package())) << "nothing scanned makes no library";
}

TEST_F(ScanCommandTest, TheFeederGivesTenDocumentsOfPngOriginalsAt300Dpi) {
  ASSERT_EQ(scan({"--device", "test:0", "--source", "adf", "--resolution", "300"}), 0) << err_.toStdString();
  EXPECT_TRUE(out_.contains(QStringLiteral("10 pages scanned, 10 documents imported"))) << out_.toStdString();
  withDocuments([](VXLedraLibrary& library, const std::vector<std::shared_ptr<DocumentSchema>>& documents) {
    ASSERT_EQ(documents.size(), 10u);
    for (const auto& document : documents) {
      const std::optional<QUrl> original = library.fileUrlForAssetUrl(document->text(QStringLiteral("assetOriginal")).value_or(QString()));
      const std::optional<QUrl> pdf = library.fileUrlForAssetUrl(document->text(QStringLiteral("asset")).value_or(QString()));
      ASSERT_TRUE(original && pdf);
      const QImage png(original->toLocalFile(), "PNG");
      // An area of 80 by 100 mm at 300 dpi, rounded down: 80 / 25.4 * 300 = 944.9 gives 944, and
      // 100 / 25.4 * 300 = 1181.1 gives 1181.
      EXPECT_EQ(png.size(), QSize(944, 1181));
      // PNG holds whole pixels per metre: 300 dpi becomes 11811, which reads back as 299.9994,
      // hence the tolerance.
      EXPECT_NEAR(png.dotsPerMeterX() * 0.0254, 300, 0.01);
      QProcess info;
      info.start(QStringLiteral("pdfinfo"), {pdf->toLocalFile()});
      ASSERT_TRUE(info.waitForFinished());
      const QRegularExpressionMatch size =
          QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(QString::fromUtf8(info.readAllStandardOutput()));
      ASSERT_TRUE(size.hasMatch());
      // The page follows from pixels and resolution at 72 points to the inch: 944 / 300 * 72 =
      // 226.56 and 1181 / 300 * 72 = 283.44.
      EXPECT_NEAR(size.captured(1).toDouble(), 226.6, 0.05);
      EXPECT_NEAR(size.captured(2).toDouble(), 283.4, 0.05);
    }
  });
}

TEST_F(ScanCommandTest, AnIoErrorGivesTheMessageAndNoDocument) {
  // The option makes the test backend's read return this status, so the failure comes after the
  // device has been opened and set up.
  EXPECT_EQ(scan({"--device", "test:0", "--option", "read-return-value=SANE_STATUS_IO_ERROR"}), 1);
  EXPECT_TRUE(err_.contains(QStringLiteral("Error during device I/O"))) << err_.toStdString();
  withDocuments([](VXLedraLibrary&, const std::vector<std::shared_ptr<DocumentSchema>>& documents) {
    EXPECT_TRUE(documents.empty());
  });
}

TEST_F(ScanCommandTest, ABadSettingIsRefusedBeforeScanning) {
  const struct {
    QStringList options;
    int code;
    const char* message;
  } cases[] = {
      {{"--device", "test:0", "--option", "no-such-option=1"}, 1, "has no option no-such-option"},
      {{"--device", "test:0", "--source", "sideways"}, 2, "--source must be flatbed or adf"},
      {{"--device", "nothere:7"}, 1, "could not be opened"},
  };
  for (const auto& c : cases) {
    // Without this, a message left by an earlier case could satisfy the search below.
    err_.clear();
    EXPECT_EQ(scan(c.options), c.code) << c.message;
    EXPECT_TRUE(err_.contains(QString::fromLatin1(c.message))) << err_.toStdString();
  }
}

}  // namespace
}  // namespace qd
