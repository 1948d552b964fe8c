// What the document list's tests share: a library window showing the real main view, list
// and detail switch over a library, with stand-ins in the detail area that record what they
// are handed (the PDF detail and the dashboard register their own classes).

#ifndef QUILLDESK_TESTS_MAINWINDOW_DOCUMENT_LIST_TEST_SUPPORT_H_
#define QUILLDESK_TESTS_MAINWINDOW_DOCUMENT_LIST_TEST_SUPPORT_H_

#include "sidebar_test_support.h"

#include "library/window/vx_ledra_window_controller.h"
#include "library/window/vx_library_window.h"
#include "window/list/vx_document_list_view_controller.h"
#include "window/main_view_controller.h"

#include <QStringList>

namespace qd::testing {

// What the stand-ins were handed, in order: "detail <uid>", "detail nil", "dashboard list",
// "dashboard nil".
QStringList& detailLog();

class DocumentListTest : public SidebarLibraryTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Shows the library in its window with the node selected.
  void open(const QString& node = QStringLiteral("all"));
  void select(const QString& node);
  VXMainViewController* main() const;
  VXTreeController* tree() const { return main()->treeController(); }
  VXDocumentListViewController* list() const;
  VXDocumentListArrayController* array() const { return list()->arrayController(); }
  // The uids of the listed documents, in order.
  QStringList listedUids() const;
  QStringList selectedUids() const;
  void selectRows(const std::vector<int>& rows) { array()->setSelectionIndexes(rows); }
  std::shared_ptr<DocumentSchema> document(const QString& uid);
  // A document saved with the values (key path -> value).
  std::shared_ptr<DocumentSchema> addDocument(const QString& uid, const ValueObject& values);

  std::unique_ptr<VXLedraWindowController> window_;
};

}  // namespace qd::testing

#endif  // QUILLDESK_TESTS_MAINWINDOW_DOCUMENT_LIST_TEST_SUPPORT_H_
