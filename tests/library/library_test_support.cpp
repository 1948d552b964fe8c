#include "library_test_support.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include "foundation/uid.h"

namespace qd::testing {

SyncInfoFile libraryInfo(const QString& workspaceId) {
  SyncInfoFile info;
  info.workspaceId = workspaceId;
  info.createClientId = QStringLiteral("creator");
  info.createDate = 1700000000;
  return info;
}

// Each package its own workspace, so each gets its own local storage.
TestPackage::TestPackage() : TestPackage(libraryInfo(qyUUID())) {}

TestPackage::TestPackage(const SyncInfoFile& info) {
  QDir().mkpath(path());
  EXPECT_TRUE(writeInfoFile(infoFileUrl(url()), info));
}

QStringList TestPackage::listing() const {
  QStringList entries;
  QDirIterator it(path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QFileInfo file(it.next());
    entries << QStringLiteral("%1 %2 %3")
                   .arg(file.filePath())
                   .arg(file.size())
                   .arg(file.lastModified().toMSecsSinceEpoch());
  }
  entries.sort();
  return entries;
}

std::shared_ptr<VXLedraLibrary> openLibrary(const TestPackage& package) {
  std::shared_ptr<VXLedraLibrary> library = VXLedraLibrary::create();
  const std::optional<DocumentReadError> error = library->read(package.url());
  EXPECT_FALSE(error.has_value())
      << documentReadErrorName(error.value_or(DocumentReadError::shouldNotOpen)).toStdString();
  return library;
}

std::shared_ptr<DocumentSchema> insertDocument(ObjectContext& moc) {
  return DocumentSchema::qyMakeDocumentSchemaWithMOC(moc);
}

}  // namespace qd::testing
