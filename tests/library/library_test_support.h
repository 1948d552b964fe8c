// Helpers of the library tests: packages made in a temporary folder, opened libraries that
// close themselves, and records made in them.

#ifndef QUILLDESK_TESTS_LIBRARY_LIBRARY_TEST_SUPPORT_H_
#define QUILLDESK_TESTS_LIBRARY_LIBRARY_TEST_SUPPORT_H_

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>
#include <ostream>

#include "library/vx_ledra_library.h"
#include "model/document_schema.h"
#include "sync/info_file.h"

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
QT_END_NAMESPACE

namespace qd::testing {

// A folder with an info file of a current library (API version 3, type "ledra2").
class TestPackage {
 public:
  TestPackage();
  explicit TestPackage(const SyncInfoFile& info);

  QUrl url() const { return QUrl::fromLocalFile(path()); }
  QString path() const { return dir_.filePath(QStringLiteral("Books.quilldesk")) + QLatin1Char('/'); }
  // Every file below the package with its size and modification time, to show it unchanged.
  QStringList listing() const;

 private:
  QTemporaryDir dir_;
};

SyncInfoFile libraryInfo(const QString& workspaceId = QStringLiteral("ws1"));

// Opens the package; fails the test when it does not open.
std::shared_ptr<VXLedraLibrary> openLibrary(const TestPackage& package);
std::shared_ptr<VXLedraLibrary> openLibrary(const QUrl& packageUrl);

// Opens the package with the sync engine the test installed and returns the library once
// its first sync run has ended; none (the library closed again) when that takes too long.
std::shared_ptr<VXLedraLibrary> openAndWaitForFirstRun(const TestPackage& package);
std::shared_ptr<VXLedraLibrary> openAndWaitForFirstRun(const QUrl& packageUrl);

// Another device's home while it lives: libraries opened meanwhile keep their local storage
// (store, status, client id) in a data folder of its own, as on another machine sharing the
// package through a folder-sync client.
class OtherHome {
 public:
  explicit OtherHome(const QString& dataFolder);
  ~OtherHome();
  OtherHome(const OtherHome&) = delete;
  OtherHome& operator=(const OtherHome&) = delete;

 private:
  QByteArray previous_;
};

std::shared_ptr<DocumentSchema> insertDocument(ObjectContext& moc);
// The document of that uid, none unless exactly one has it.
std::shared_ptr<DocumentSchema> documentWithUid(ObjectContext& moc, const QString& uid);

}  // namespace qd::testing

#endif  // QUILLDESK_TESTS_LIBRARY_LIBRARY_TEST_SUPPORT_H_
