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
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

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

  // Imports the files and the further items, closes the library once the first document is
  // in (and closeWhen holds) while others still run (which must return), and opens it again:
  // every document there is whole, the file under storedKey holds the bytes of one of the
  // files, and none that was in before the close is missing.
  void closeDuringImportAndReopen(const std::vector<QByteArray>& files, const QString& extension,
                                  const QString& storedKey, std::vector<ImportItem> items = {},
                                  const std::function<bool()>& closeWhen = [] { return true; }) {
    for (size_t i = 0; i < files.size(); ++i)
      items.push_back(write(QStringLiteral("item-%1.%2").arg(i).arg(extension), files[i]));
    import_->importFiles(items, nullptr, {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !finishedTitles().isEmpty() && closeWhen(); }, 120000));
    QSet<QString> inBeforeClose = finishedTitles();
    ASSERT_GT(import_->importQueue().operationCount(), 0) << "the import ended before the library closed";

    const QUrl url = library_->fileURL();
    import_.reset();
    library_->close();
    library_.reset();

    library_ = VXLedraLibrary::create();
    ASSERT_FALSE(library_->read(url));
    EXPECT_TRUE(inBeforeClose.subtract(finishedTitles()).isEmpty());
    for (const std::shared_ptr<DocumentSchema>& document : documents()) {
      SCOPED_TRACE(document->title().toStdString());
      EXPECT_FALSE(document->flag(QStringLiteral("busy")));
      const std::optional<QUrl> file = library_->fileUrlForAssetUrl(document->text(storedKey).value_or(QString()));
      ASSERT_TRUE(file);
      QFile stored(file->toLocalFile());
      ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
      EXPECT_TRUE(std::find(files.begin(), files.end(), stored.readAll()) != files.end());
    }
  }

  // The titles of the documents whose import has finished: no longer busy, with their file.
  QSet<QString> finishedTitles() {
    QSet<QString> titles;
    for (const std::shared_ptr<DocumentSchema>& document : documents())
      if (!document->flag(QStringLiteral("busy")) && document->text(QStringLiteral("asset")))
        titles.insert(document->title());
    return titles;
  }

  QTemporaryDir dir_;
  std::shared_ptr<VXLedraLibrary> library_;
  std::shared_ptr<VXImport> import_;
  QStringList alerts_;
};

}  // namespace qd::test

#endif  // QUILLDESK_TESTS_IMPORT_IMPORT_LIBRARY_FIXTURE_H_
