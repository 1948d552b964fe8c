/*
 * Builds and takes down the open library that the inspector's tests run on. SetUp installs the
 * sync engine, creates and reads a package, waits for the first sync, and only then makes the
 * library current and saves the show settings; TearDown undoes the shared state in turn. The
 * helpers all work on the library's main context and save, so a test starts with nothing pending.
 */
#include "inspector_fixture.h"

#include "library/library_sync_engine.h"
#include "library/library_sync_observer.h"
#include "library/new_library/create_library.h"
#include "model/currency.h"
#include "platform/kit/user_defaults.h"
#include "uikit/current_library.h"

#include <QDirIterator>

namespace qd::testing {

namespace {

// The settings that switch single panels on and off; the panels for date and gross have none here.
const QStringList kShowSettings = {
    QStringLiteral("sShowReference"), QStringLiteral("sShowTitle"), QStringLiteral("sShowTax"),
    QStringLiteral("sShowContact"),   QStringLiteral("sShowCategory"), QStringLiteral("sShowTag"),
    QStringLiteral("sShowNotes"),     QStringLiteral("sShowPayment"), QStringLiteral("sShowBank")};

}  // namespace

void InspectorFixture::SetUp() {
  installLibrarySyncEngine();
  const QUrl url = QUrl::fromLocalFile(dir_.filePath(QStringLiteral("Inspector.quilldesk")));
  ASSERT_EQ(createLibraryPackage(url, QStringLiteral("EUR"), {{QStringLiteral("7"), {7}}, {QStringLiteral("19"), {19}}}),
            std::nullopt);
  library_ = VXLedraLibrary::create();
  ASSERT_EQ(library_->read(url), std::nullopt);
  // The package's own records (the settings with their tax rates) arrive with the first run.
  ASSERT_EQ(library_->waitForCompleteSync(std::chrono::seconds(20)), std::nullopt);
  // The lambda holds its own reference, so the library stays alive until TearDown clears the
  // source.
  setCurrentLibrarySource([library = library_] { return library; });
  setDefaultCurrencyCode(QStringLiteral("EUR"));
  setAllShowSettings(true);
}

void InspectorFixture::TearDown() {
  setCurrentLibrarySource(nullptr);
  // TearDown also runs when an assertion ended SetUp early, and then there may be no library.
  if (library_) library_->close();
  setLibrarySyncObserverFactory(nullptr);
  resetDefaultCurrencyCode();
  // Set by a panel test; left in place it would change the panel list of later ones.
  UserDefaults::standard().remove(QStringLiteral("Debug"));
}

std::shared_ptr<SettingsSchema> InspectorFixture::settings() const { return SettingsSchema::qySingletonWithMoc(moc()); }

void InspectorFixture::setAllShowSettings(bool on) {
  for (const QString& key : kShowSettings) settings()->setValue(key, on);
  moc().save();
}

std::shared_ptr<DocumentSchema> InspectorFixture::makeDocument(const QString& title, bool typed) {
  auto document = DocumentSchema::qyMakeDocumentSchemaWithMOC(moc());
  document->setValue(QStringLiteral("title"), title);
  if (typed) document->setQyIsDocument(true);
  moc().save();
  return document;
}

int InspectorFixture::changeRecordFiles() const {
  int count = 0;
  QDirIterator files(library_->fileURL().toLocalFile() + QStringLiteral("/transactions"), QDir::Files,
                     QDirIterator::Subdirectories);
  while (files.hasNext()) {
    files.next();
    ++count;
  }
  return count;
}

void InspectorFixture::applyFromSync(DocumentSchema& document, const QString& key, const Value& value) {
  moc().setApplyingSync(true);
  document.setKVOPrimitiveValue(key, value);
  // Pending changes are processed while the flag is still on, so they count as coming from sync;
  // the save follows once it is off.
  moc().processPendingChanges();
  moc().setApplyingSync(false);
  moc().save();
}

}  // namespace qd::testing
