/*
 * Sets up a library package, defaults file and manager in a temporary folder, and runs a delegate
 * on them inside the test process. SetUp stores the library as the last opened one, which is how a
 * launched delegate finds it. Opening goes on in the event loop, so tests wait with waitUntil
 * instead of checking at once. TearDown undoes this in reverse, with the delegate going before the
 * manager it refers to.
 */
#include "delegate_fixture.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include "app/delegate/recent_libraries.h"
#include "import/commands/headless_library.h"
#include "library/new_library/create_library.h"
#include "library/new_library/state_create.h"
#include "library/vx_ledra_library.h"
#include "library/vx_library_controller.h"
#include "model/document_schema.h"
#include "platform/kit/user_defaults.h"
#include "platform/store/context_operations.h"

namespace qd::testing {

bool waitUntil(const std::function<bool()>& condition, int ms) {
  // The condition is checked before each wait and once after the last. With ms at 100 it is
  // checked after 0, 50 and 100 ms of waiting, then the result is false.
  for (int waited = 0; !condition(); waited += 50) {
    if (waited >= ms) return false;
    QTest::qWait(50);
  }
  return true;
}

QUrl makeLibrary(const QString& folder, const QString& name) {
  const QUrl url = QUrl::fromLocalFile(QDir(folder).filePath(name + QStringLiteral(".quilldesk")));
  const StateCreate state;
  // The returned optional holds a value only when creating the package failed.
  EXPECT_FALSE(createLibraryPackage(url, state.currency(), state.taxRates()).has_value());
  return url;
}

namespace {

std::vector<std::shared_ptr<DocumentSchema>> documents(VXLedraLibrary& library) {
  std::vector<std::shared_ptr<DocumentSchema>> result;
  const auto records = qyFetch(*library.moc(), QStringLiteral("DocumentSchema"),
                               Predicate::format(QStringLiteral("deleted_ <> TRUE AND busy <> TRUE")));
  // A failed fetch counts as an empty list, so callers see no documents rather than an error.
  for (const RecordPtr& record : records.value_or(std::vector<RecordPtr>{}))
    if (auto document = std::dynamic_pointer_cast<DocumentSchema>(record)) result.push_back(document);
  return result;
}

}  // namespace

QStringList documentTitles(VXLedraLibrary& library) {
  QStringList titles;
  for (const auto& document : documents(library)) titles.append(document->title());
  // Sorted so that tests can compare titles without depending on the fetch order; the notes below
  // keep that order.
  titles.sort();
  return titles;
}

QStringList documentNotes(VXLedraLibrary& library) {
  QStringList notes;
  for (const auto& document : documents(library)) notes.append(document->text(QStringLiteral("notes")).value_or(QString()));
  return notes;
}

void DelegateTest::SetUp() {
  ASSERT_TRUE(folder_.isValid());
  // Has to come before the first value is stored, so that the test's settings go to the temporary
  // folder.
  UserDefaults::setStandardFile(folder_.filePath(QStringLiteral("defaults.ini")));
  library_ = makeLibrary(folder_.path());
  UserDefaults::standard().setValue(kLastOpenDocumentUrlKey, Value(library_.toString()));
  manager_ = std::make_unique<LumoManager>(folder_.filePath(QStringLiteral("crash")));
}

void DelegateTest::TearDown() {
  // The callback set in startDelegate dereferences delegate_, so it is withdrawn before the
  // delegate is destroyed.
  HeadlessLibrary::serveOpenLibrary(nullptr);
  if (delegate_) {
    if (LibraryWindowDocument* document = delegate_->libraries().document()) document->close();
    delegate_.reset();
  }
  // Gives events still posted, deferred deletions among them, a chance to run before the fixture's
  // members go.
  QTest::qWait(0);
}

VXAppDelegate& DelegateTest::startDelegate(bool launch) {
  delegate_ = std::make_unique<VXAppDelegate>(*manager_);
  HeadlessLibrary::serveOpenLibrary([this] { return delegate_->currentLibrary(); });
  if (launch) delegate_->applicationDidFinishLaunching(false);
  return *delegate_;
}

std::shared_ptr<VXLedraLibrary> DelegateTest::launchOnLibrary() {
  VXAppDelegate& delegate = startDelegate();
  // On a timeout the result is null, so callers assert on it before use.
  EXPECT_TRUE(waitUntil([&] { return delegate.currentLibrary() != nullptr; }));
  return delegate.currentLibrary();
}

QString DelegateTest::writeFile(const QString& name, const QByteArray& bytes) {
  const QString path = QDir(folder_.path()).filePath(name);
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  return path;
}

}  // namespace qd::testing
