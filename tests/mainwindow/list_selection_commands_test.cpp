// What the window's commands take from the document list: File > Export... and File > Report...
// hand on the list's selection, else every document the list shows, and the library's
// documents only when no list is shown; the support form's "Attach Selected Documents" takes
// the stored files of the selection of the list shown last.

#include "export/export_switches.h"
#include "export/vx_export.h"
#include "export/vx_export_controller.h"
#include "export/vx_report.h"
#include "export/vx_report_controller.h"
#include "library/window/vx_library_window.h"
#include "library_window_opening.h"
#include "platform/store/context_operations.h"
#include "window/list/vx_document_list_view_controller.h"
#include "window/main_view_controller.h"
#include "window/sidebar/tree_controller.h"

#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace qd::testing {
namespace {

// Documents "One" to "Four" (title and note; by date "One" newest); "Four" starred, "Three" in
// the trash.
class ListSelectionCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VXDocumentListViewController::install();
    installReport();
    ASSERT_TRUE(folder_.isValid());
    ASSERT_TRUE(openNewLibraryWindow(app_, folder_.filePath(QStringLiteral("Books.quilldesk"))));
    const QDateTime day(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);
    // Each document is dated one day before the one created ahead of it: "One" gets 1 May 2024,
    // "Two" 30 April, "Three" 29 April and "Four" 28 April.
    int age = 0;
    for (const char* title : {"One", "Two", "Three", "Four"}) {
      std::shared_ptr<DocumentSchema> document = DocumentSchema::qyMakeDocumentSchemaWithMOC(moc());
      document->setValue(QStringLiteral("title"), Value(QString(title)));
      document->setValue(QStringLiteral("notes"), Value(QString(title)));  // a column of the CSV export
      document->setValue(QStringLiteral("busy"), Value(false));
      document->setValue(QStringLiteral("date"), Value(day.addDays(-age++)));
      // The title follows the PDF header, so the four stored files differ in name and in content.
      document->qyAssetSetWithData(QByteArray("%PDF-1.4 ") + title, QString(title) + ".pdf",
                                   QStringLiteral("application/pdf"));
      if (QByteArray(title) == "Four") document->setValue(QStringLiteral("star"), Value(true));
      if (QByteArray(title) == "Three") document->setValue(QStringLiteral("archived"), Value(true));
    }
    ASSERT_TRUE(qySaveAndHandleError(moc()));
  }
  void TearDown() override { closeLibraryWindow(app_); }

  ObjectContext& moc() { return *app_.document()->library()->moc(); }
  VXLibraryWindow* window() { return app_.document()->windowController()->libraryWindow(); }
  // Gives null while the main view controller is not yet in place, which lets showList() poll it
  // from the start.
  VXTreeController* tree() {
    auto* main = qobject_cast<VXMainViewController*>(app_.document()->windowController()->mainViewController());
    return main ? main->treeController() : nullptr;
  }
  // Selects the node again at each poll until the tree accepts it and the visible list belongs to
  // that very node; checking the uid keeps a list left from an earlier node from passing. After 20
  // seconds the expectation fails, but the function still returns the last cast result, which may
  // be null, so callers assert on it.
  VXDocumentListViewController* showList(const QString& node) {
    VXDocumentListViewController* list = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] {
      if (!tree() || !tree()->selectNodeByUID(node)) return false;
      list = qobject_cast<VXDocumentListViewController*>(tree()->destinationViewController());
      return list && list->treeObject() && list->treeObject()->uid() == node && list->view()->isVisible();
    }, 20000));
    return list;
  }
  QAction* fileCommand(const char* name) { return window()->menuBar()->findChild<QAction*>(QString(name)); }

  // Runs File > Export... to a CSV file and gives the exported titles.
  QStringList exportedTitles() {
    fileCommand("doExport")->trigger();
    const std::shared_ptr<VXExport> module = VXExport::of(*app_.document()->library());
    EXPECT_TRUE(module && module->exportController());
    if (!module || !module->exportController()) return {};
    QDialog* options = module->exportController()->dialog();
    // Leaves CSV as the one checked format, whatever the dialog had preset, and skips formats that
    // have no check box. The titles are read back from the CSV file below.
    for (const QString& format : kExportSwitches)
      if (auto* box = options->findChild<QCheckBox*>(format)) box->setChecked(format == kExportCSV);
    QTest::mouseClick(options->findChild<QPushButton*>(QStringLiteral("startButton")), Qt::LeftButton);
    QFileDialog* target = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (target = window()->findChild<QFileDialog*>()) != nullptr; }));
    if (!target) return {};
    // The counter gives each run a folder of its own (export-1, export-2 and so on), so the wait
    // for Ledra.csv cannot be satisfied by the file of an earlier run.
    const QString folder = folder_.filePath(QStringLiteral("export-%1").arg(++exports_));
    target->selectFile(folder);
    // QFileDialog declares accept() protected, so it is invoked by name through the meta-object.
    QMetaObject::invokeMethod(target, "accept");
    QFile csv(folder + QStringLiteral("/Ledra.csv"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return csv.exists(); }));
    EXPECT_TRUE(csv.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(csv.readAll());
    QStringList titles;
    // Collects the titles in this fixed order, not in the order of the CSV rows. The substring
    // search works because no title is contained in another.
    for (const char* title : {"One", "Two", "Three", "Four"})
      if (text.contains(QString(title))) titles << title;
    return titles;
  }
  // Reads the documents handed to the report controller instead of any finished report, and sorts
  // them for comparison with SelectionCase::expected.
  QStringList reportedTitles() {
    fileCommand("doReport")->trigger();
    const std::shared_ptr<VXReport> module = VXReport::of(*app_.document()->library());
    EXPECT_TRUE(module);
    QStringList titles;
    if (module)
      for (const auto& document : module->reportController()->documents()) titles << document->title();
    titles.sort();
    return titles;
  }

  // Declared before app_ and so destroyed after it: the folder with the library's files outlasts
  // the application object.
  QTemporaryDir folder_;
  LibraryWindowApp app_;
  int exports_ = 0;
};

// One run of both commands: the tree node to show, the list rows to select (none means no
// selection) and the titles both commands must hand on.
struct SelectionCase {
  const char* node;
  std::vector<int> rows;
  QStringList expected;  // sorted
};

TEST_F(ListSelectionCommandsTest, ExportAndReportTakeTheListsSelectionElseWhatItLists) {
  // "Three" is in the trash, so "all" lists three documents in date order. "Two" is row 1 and rows
  // 0 and 2 are "One" and "Four", whichever end the list starts from.
  const SelectionCase cases[] = {
      {"all", {1}, {"Two"}},
      {"all", {0, 2}, {"Four", "One"}},
      {"all", {}, {"Four", "One", "Two"}},
      {"filter/starred", {}, {"Four"}},
      {"journal/trash", {}, {"Three"}},
  };
  for (const SelectionCase& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 rows %2").arg(c.node).arg(c.rows.size()).toStdString());
    VXDocumentListViewController* list = showList(QString(c.node));
    ASSERT_TRUE(list);
    // Also called with no rows: the third case shows "all" again and has to clear the selection of
    // rows 0 and 2 made by the second.
    list->arrayController()->setSelectionIndexes(c.rows);
    QStringList exported = exportedTitles();
    exported.sort();
    EXPECT_EQ(exported, c.expected);
    EXPECT_EQ(reportedTitles(), c.expected);
  }
}

TEST_F(ListSelectionCommandsTest, AttachSelectedDocumentsTakesTheFilesOfTheListShownLast) {
  VXDocumentListViewController* list = showList(QStringLiteral("all"));
  ASSERT_TRUE(list);
  EXPECT_EQ(VXDocumentListViewController::lastShownList(), list);
  // With nothing selected no path is given. Unlike export and report, attaching does not fall back
  // to all the listed documents.
  EXPECT_TRUE(VXDocumentListViewController::lastShownListDocumentPaths().isEmpty());
  list->arrayController()->setSelectionIndexes({0, 2});
  QStringList expected;
  for (const DocumentPtr& document : list->arrayController()->selectedObjects())
    expected << document->qyAssetFileUrl()->toLocalFile();
  // The paths are expected in sorted order, not in the order of the rows.
  expected.sort();
  // Guards against an empty comparison: two empty lists would be equal as well.
  ASSERT_EQ(expected.size(), 2);
  EXPECT_EQ(VXDocumentListViewController::lastShownListDocumentPaths(), expected);
  for (const QString& path : expected) EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
}

}  // namespace
}  // namespace qd::testing
