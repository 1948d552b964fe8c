// The scanner window driven offscreen against SANE's test backend, each page imported into
// a real library.

#include "import/scanner/scan_hand_off.h"
#include "import/scanner/scanner_window.h"
#include "import_library_fixture.h"
#include "platform/kit/user_defaults.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace qd::test {
namespace {

// An upper limit, not a delay: qWaitFor returns as soon as its condition holds.
constexpr int kWaitMs = 60000;

// Wires a ScannerWindow to the base fixture's library: the window hands over a page as PNG bytes,
// handleScanData starts its import, and the session is kept for the tests to examine.
class ScannerWindowTest : public ImportLibraryTest {
 protected:
  void SetUp() override {
    ImportLibraryTest::SetUp();
    // A null session is not recorded, so the size of sessions_ counts the pages that were taken
    // for import.
    window_ = std::make_unique<ScannerWindow>([this](const QByteArray& png) {
      if (VXImportSessionPtr session = handleScanData(library_, png)) sessions_.push_back(session);
    });
    window_->show();
    // The device list fills after the window is shown, so choosing a row has to wait for its first
    // entry.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list()->count() > 0; }, kWaitMs));
    chooseDevice(QStringLiteral("test:0"));
  }
  // The order matters: with the window gone no new page arrives, then the import queue runs empty,
  // and only then does the base fixture take down what the imports use.
  void TearDown() override {
    window_.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return import_->importQueue().operationCount() == 0; }, kWaitMs));
    UserDefaults::standard().remove(kScannerShowFileType);
    ImportLibraryTest::TearDown();
  }

  QListWidget* list() { return window_->findChild<QListWidget*>(QStringLiteral("devices")); }
  QComboBox* combo(const char* name) { return window_->findChild<QComboBox*>(QString::fromLatin1(name)); }
  // Compares the device name stored under Qt::UserRole, not the text shown. A name that is not
  // listed leaves the current row as it was.
  void chooseDevice(const QString& name) {
    for (int row = 0; row < list()->count(); ++row)
      if (list()->item(row)->data(Qt::UserRole).toString() == name) list()->setCurrentRow(row);
  }
  // Clicks Scan and waits for the scan and its imports to end; the error text, if any.
  QString scanAndWait() {
    QString error;
    bool finished = false;
    // Connected before the click, so the signal cannot be missed. The lambda refers to locals of
    // this method, which is why the connection is cut before returning.
    auto connection = QObject::connect(window_.get(), &ScannerWindow::scanFinished, [&](const QString& message) {
      error = message;
      finished = true;
    });
    QTest::mouseClick(window_->findChild<QPushButton*>(QStringLiteral("scan")), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return finished; }, kWaitMs));
    QObject::disconnect(connection);
    // scanFinished tells only that the scanning ended; the imports may still be queued, and
    // documents counted before this wait could be too few.
    EXPECT_TRUE(QTest::qWaitFor([&] { return import_->importQueue().operationCount() == 0; }, kWaitMs));
    return error;
  }
  // The temporary folder is shared with other programs, so the caller compares the list from
  // before a scan with the one after it.
  QStringList leftoverScanFiles() {
    return QDir::temp().entryList({QStringLiteral("quilldesk-scan-*")}, QDir::Files);
  }

  std::unique_ptr<ScannerWindow> window_;
  std::vector<VXImportSessionPtr> sessions_;
};

TEST_F(ScannerWindowTest, TwoScansGiveTwoSelectedDocumentsAtThreeHundredDpi) {
  EXPECT_EQ(combo("resolution")->currentText(), QStringLiteral("300"));
  combo("source")->setCurrentText(QStringLiteral("Flatbed"));
  EXPECT_EQ(scanAndWait(), QString());
  EXPECT_EQ(scanAndWait(), QString());
  // The count adds up over scans: two flatbed scans of one page each give 2, with one import
  // session per page.
  EXPECT_EQ(window_->pageCount(), 2);
  EXPECT_EQ(documents().size(), 2u);
  ASSERT_EQ(sessions_.size(), 2u);
  for (const VXImportSessionPtr& session : sessions_) {
    EXPECT_TRUE(session->selectAfterImport());
    EXPECT_EQ(session->importCount(), 1);
  }
}

TEST_F(ScannerWindowTest, TheFeederGivesTenDocuments) {
  combo("source")->setCurrentText(QStringLiteral("Automatic Document Feeder"));
  EXPECT_EQ(scanAndWait(), QString());
  EXPECT_EQ(window_->pageCount(), 10);
  EXPECT_EQ(documents().size(), 10u);
}

TEST_F(ScannerWindowTest, FileModeLeavesNoFileBehind) {
  const QStringList before = leftoverScanFiles();
  UserDefaults::standard().setValue(kScannerShowFileType, true);
  EXPECT_EQ(scanAndWait(), QString());
  EXPECT_EQ(documents().size(), 1u);
  EXPECT_EQ(leftoverScanFiles(), before);
}

TEST_F(ScannerWindowTest, AnIoErrorGivesTheMessageAndNoDocumentAndTheWindowStaysUsable) {
  window_->setExtraOptions({{QStringLiteral("read-return-value"), QStringLiteral("SANE_STATUS_IO_ERROR")}});
  const QString error = scanAndWait();
  EXPECT_TRUE(error.contains(QStringLiteral("Error during device I/O"))) << error.toStdString();
  EXPECT_EQ(window_->findChild<QLabel*>(QStringLiteral("status"))->text(), error);
  EXPECT_TRUE(documents().empty());
  // The backend keeps an option's value between openings: it is set back explicitly.
  window_->setExtraOptions({{QStringLiteral("read-return-value"), QStringLiteral("Default")}});
  EXPECT_EQ(scanAndWait(), QString());
  EXPECT_EQ(documents().size(), 1u);
}

TEST_F(ScannerWindowTest, ClosingWhileBusyAsksFirst) {
  // Slows the backend's reads, so that the scan is still running when the window is asked to
  // close.
  window_->setExtraOptions({{QStringLiteral("read-delay"), QStringLiteral("yes")},
                            {QStringLiteral("read-delay-duration"), QStringLiteral("200000")}});
  int asked = 0;
  bool interrupt = false;
  // The answer decides: false keeps the window open and the scan running, true lets it close.
  // interrupt is captured by reference, so changing it below changes the next answer.
  window_->setBusyQuestion([&] {
    ++asked;
    return interrupt;
  });
  QTest::mouseClick(window_->findChild<QPushButton*>(QStringLiteral("scan")), Qt::LeftButton);
  ASSERT_TRUE(window_->busy());
  EXPECT_FALSE(window_->close());
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(window_->isVisible());
  EXPECT_TRUE(window_->busy());
  interrupt = true;
  EXPECT_TRUE(window_->close());
  EXPECT_EQ(asked, 2);
  EXPECT_FALSE(window_->busy());
}

// ScannerSetup3 is already set here, so registering again must leave the changed 600 alone, while
// the camera key goes from 5 back to 1000.
TEST_F(ScannerWindowTest, TheScannerDefaultsAreWrittenOnceAndTheCameraKeysEveryRun) {
  UserDefaults& defaults = UserDefaults::standard();
  EXPECT_TRUE(defaults.boolValue(QStringLiteral("ScannerSetup3")));
  defaults.setValue(QStringLiteral("IK_ScanResolution"), 600);
  defaults.setValue(QStringLiteral("IK_Camera_selectedTag"), 5);
  registerScannerDefaults();
  EXPECT_EQ(defaults.intValue(QStringLiteral("IK_ScanResolution")), 600);
  EXPECT_EQ(defaults.intValue(QStringLiteral("IK_Camera_selectedTag")), 1000);
  // The defaults outlive this test in the process, and another test expects the window to start at
  // 300.
  defaults.setValue(QStringLiteral("IK_ScanResolution"), 300);
}

TEST_F(ScannerWindowTest, AScreenshotWithTheTestScannerChosen) {
  ASSERT_TRUE(QDir().mkpath(QStringLiteral(QUILLDESK_ARTIFACTS)));
  EXPECT_TRUE(window_->grab().save(QStringLiteral(QUILLDESK_ARTIFACTS "/scanner-window.png")));
}

}  // namespace
}  // namespace qd::test
