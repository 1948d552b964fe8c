// A new library package in a temporary folder, opened as the program opens one, with its
// import module configured and running; and the import of files that waits for the batch.

#ifndef QUILLDESK_TESTS_IMPORT_IMPORT_LIBRARY_FIXTURE_H_
#define QUILLDESK_TESTS_IMPORT_IMPORT_LIBRARY_FIXTURE_H_

#include "import/module/vx_import.h"
#include "library/new_library/create_library.h"
#include "library/new_library/state_create.h"
#include "library/vx_ledra_library.h"
#include "model/document_schema.h"
#include "platform/store/context_operations.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace qd::test {

// A white PNG of the size: an image with nothing to recognise.
inline QByteArray whitePng(QSize size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return png;
}

class ImportLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    VXImport::registerWithLibraries();
    const QUrl url = QUrl::fromLocalFile(dir_.filePath(QStringLiteral("L.quilldesk")));
    StateCreate defaults;
    ASSERT_FALSE(createLibraryPackage(url, defaults.currency(), defaults.taxRates()));
    library_ = VXLedraLibrary::create();
    ASSERT_FALSE(library_->read(url));
    import_ = VXImport::of(*library_);
    ASSERT_TRUE(import_);
    import_->setAlertHandler([this](const QString& message, const QString& information) {
      alerts_.append(message + QLatin1Char('\n') + information);
    });
    import_->configure();
    import_->kickOffImports();
  }

  void TearDown() override {
    if (import_) import_->importQueue().waitUntilAllOperationsAreFinished();
    import_.reset();
    if (library_) library_->close();
  }

  // Imports and waits for the batch's completion; false when nothing was queued.
  bool importAndWait(const std::vector<ImportItem>& items, VXImportSessionPtr session = nullptr) {
    bool done = false;
    import_->importFiles(items, std::move(session), [&done] { done = true; });
    const bool finished = QTest::qWaitFor([&] { return done; }, 120000);
    return finished;
  }

  QString write(const QString& name, const QByteArray& bytes) {
    QFile file(dir_.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
  }

  std::vector<std::shared_ptr<DocumentSchema>> documents() {
    std::vector<std::shared_ptr<DocumentSchema>> result;
    for (const RecordPtr& record : qyFetch(*library_->moc(), DocumentSchema::kEntityName, std::nullopt).value_or(
             std::vector<RecordPtr>{}))
      if (auto document = std::dynamic_pointer_cast<DocumentSchema>(record)) result.push_back(document);
    return result;
  }

  QTemporaryDir dir_;
  std::shared_ptr<VXLedraLibrary> library_;
  std::shared_ptr<VXImport> import_;
  QStringList alerts_;
};

}  // namespace qd::test

#endif  // QUILLDESK_TESTS_IMPORT_IMPORT_LIBRARY_FIXTURE_H_
