/*
 * Drives a real library window for the document list tests and records what its detail area is
 * handed. SetUp clears the stored view settings and registers a recording controller for both
 * detail roles, before a window exists; these write to the one log behind detailLog(). open() then
 * builds the window and waits until the list shows the wanted node. From there the accessors lead
 * from the window through the main view and the tree to the list, so they are of use only after
 * open().
 */
#include "document_list_test_support.h"

#include "library/window/vx_library_window.h"
#include "model/record_lookup.h"
#include "platform/kit/user_defaults.h"
#include "platform/store/context_operations.h"
#include "window/list/list_sorting.h"
#include "window/sidebar/tree_controller.h"

#include <QTest>

namespace qd::testing {

namespace {

// Records what the detail area hands it.
class RecordingDetail : public VXViewController {
 public:
  explicit RecordingDetail(QString role) : role_(std::move(role)) {}
  // A variant of another type yields a null pointer, so the tests fall through from document to
  // list to nil, and a null document is logged as nil too. With the role "detail", document a
  // gives "detail a".
  void setRepresentedObject(const QVariant& object) override {
    VXViewController::setRepresentedObject(object);
    if (const auto document = object.value<DocumentPtr>()) detailLog() << role_ + " " + document->uid();
    else if (object.value<VXDocumentListArrayController*>()) detailLog() << role_ + " list";
    else detailLog() << role_ + " nil";
  }

 private:
  QString role_;
};

}  // namespace

// One log for the whole process, shared by both roles so that their entries interleave in call
// order. It has to be cleared between tests.
QStringList& detailLog() {
  static QStringList log;
  return log;
}

void DocumentListTest::SetUp() {
  SidebarLibraryTest::SetUp();
  // These settings are stored outside the window, so a sort order or node left by one test would
  // otherwise change the rows of the next.
  for (const QString& key : {kOutlineSelectionDefaultsKey, kOutlineExpansionDefaultsKey, kViewModeDefaultsKey,
                             kSortByFieldDefaultsKey, kSortAscendingDefaultsKey})
    UserDefaults::standard().remove(key);
  // Has to come before the registrations below, because it registers the real dashboard and would
  // replace the recording one.
  VXDocumentListViewController::install();
  using Role = VXDocumentListArrayController::DetailRole;
  VXDocumentListArrayController::registerDetailViewController(
      Role::Document, [] { return std::make_unique<RecordingDetail>(QStringLiteral("detail")); });
  VXDocumentListArrayController::registerDetailViewController(
      Role::Dashboard, [] { return std::make_unique<RecordingDetail>(QStringLiteral("dashboard")); });
  detailLog().clear();
}

void DocumentListTest::TearDown() {
  // The window holds the library, so it goes before the base class tears down.
  window_.reset();
  VXDocumentListArrayController::registerDetailViewController(VXDocumentListArrayController::DetailRole::Document,
                                                              nullptr);
  VXDocumentListViewController::install();  // the real dashboard again
  SidebarLibraryTest::TearDown();
}

void DocumentListTest::open(const QString& node) {
  library_->handleDocumentsCount();
  window_ = std::make_unique<VXLedraWindowController>();
  window_->setLibrary(library_);
  window_->finishLoading();
  window_->libraryWindow()->resize(1100, 640);
  window_->libraryWindow()->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_->libraryWindow()));
  // tree() dereferences main(), so this is checked before select() uses it.
  ASSERT_TRUE(main());
  select(node);
  ASSERT_TRUE(list());
}

// Waits twice: first until the tree accepts the node, then until the list has taken it over. Until
// then list() may be null or still show the previous node.
void DocumentListTest::select(const QString& node) {
  ASSERT_TRUE(waitFor([&] { return tree()->selectNodeByUID(node); }));
  ASSERT_TRUE(waitFor([&] { return list() && list()->treeObject() && list()->treeObject()->uid() == node; }));
}

VXMainViewController* DocumentListTest::main() const {
  return window_ ? qobject_cast<VXMainViewController*>(window_->mainViewController()) : nullptr;
}

// Null before open() and also when the selected node leads to something other than a document
// list.
VXDocumentListViewController* DocumentListTest::list() const {
  return main() ? qobject_cast<VXDocumentListViewController*>(tree()->destinationViewController()) : nullptr;
}

// Follows the row order, so position i here is the row i that selectRows() takes.
QStringList DocumentListTest::listedUids() const {
  QStringList uids;
  for (const DocumentPtr& document : array()->arrangedObjects()) uids << document->uid();
  return uids;
}

QStringList DocumentListTest::selectedUids() const {
  QStringList uids;
  for (const DocumentPtr& document : array()->selectedObjects()) uids << document->uid();
  return uids;
}

std::shared_ptr<DocumentSchema> DocumentListTest::document(const QString& uid) {
  return fetchRecord<DocumentSchema>(uid, &moc());
}

std::shared_ptr<DocumentSchema> DocumentListTest::addDocument(const QString& uid, const ValueObject& values) {
  std::shared_ptr<DocumentSchema> made = DocumentSchema::qyMakeDocumentSchemaWithMOC(moc());
  made->setValue(QStringLiteral("uid"), Value(uid));
  made->setValue(QStringLiteral("busy"), Value(false));
  // Applied after the defaults, so a caller's own "busy" or "uid" entry wins. The save follows at
  // once, but nothing here tells an open list to fetch again.
  for (const auto& [key, value] : values) made->setValue(key, value);
  EXPECT_TRUE(qySaveAndHandleError(moc()));
  return made;
}

}  // namespace qd::testing
