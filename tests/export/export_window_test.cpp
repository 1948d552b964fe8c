/*
 * Drives the export window with mouse clicks and key presses, then checks the settings it stored,
 * the response it ended with and the files of a complete run. Most tests share a fixture that puts
 * one controller on an open library; showing the window returns at once and the response arrives
 * later through a callback. Two tests go further out: one runs the export module up to a finished
 * CSV, the other starts from the library window's menu.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QMenuBar>
#include <QSignalSpy>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "export/export_switches.h"
#include "library/library_sync_engine.h"
#include "library/library_sync_observer.h"
#include "library/new_library/create_library.h"
#include "library/window/library_window_app.h"
#include "library/window/vx_ledra_window_controller.h"
#include "library/window/vx_library_window.h"
#include "export/vx_export.h"
#include "export/vx_export_controller.h"
#include "export_test_support.h"
#include "library_window_opening.h"
#include "model/local_schema.h"
#include "platform/kit/user_defaults.h"

namespace qd::testing {
namespace {

// Takes the URLs the desktop would open.
class UrlCatcher : public QObject {
  Q_OBJECT

 public:
  QList<QUrl> opened;

 public Q_SLOTS:
  // The desktop service calls this slot by its name, so the class needs Q_OBJECT and the name must
  // match the string given to setUrlHandler.
  void open(const QUrl& url) { opened.append(url); }
};

class ExportWindowTest : public ExportLibraryTest {
 protected:
  void SetUp() override {
    ExportLibraryTest::SetUp();
    controller_ = std::make_unique<VXExportController>(library_);
  }
  // The controller works on the library, so it goes before the base class closes it.
  void TearDown() override {
    controller_.reset();
    ExportLibraryTest::TearDown();
  }

  // Finds a control by its object name inside the dialog. The check boxes carry their switch's
  // settings key as object name, so one key serves for the click and for the stored value.
  template <typename T>
  T* control(const QString& name) const {
    T* found = controller_->dialog()->findChild<T*>(name);
    EXPECT_TRUE(found) << name.toStdString();
    return found;
  }
  // On the box of a check box or radio button, which takes the click wherever its row ends.
  void click(const QString& name) const {
    auto* button = control<QAbstractButton>(name);
    const bool box = qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button);
    QTest::mouseClick(button, Qt::LeftButton, {}, box ? QPoint(6, button->height() / 2) : button->rect().center());
  }
  bool stored(const QString& key) const { return library_->settingsLocal()->flag(key); }
  // Shows the window; the response it ends with lands in response_.
  void show() {
    // The callback captures the fixture and runs when the window ends, so response_ stays unset
    // while the window is open. Afterwards it holds 0 for cancel or 1 for start.
    controller_->beginSheet(nullptr, [this](int response) { response_ = response; });
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller_->dialog()));
  }

  std::unique_ptr<VXExportController> controller_;
  std::optional<int> response_;
};

TEST_F(ExportWindowTest, OnlyOutputSwitchesMakeAnExportPossible) {
  struct Case {
    QStringList on;
    bool canExport;
  };
  // Seven switches, alone or five together, only modify an output and leave Start disabled. The
  // last case shows that such a switch does no harm beside a real output.
  const Case cases[] = {
      {{}, false},
      {{kExportDATEV}, true},
      {{kExportCSV}, true},
      {{kExportJSON}, true},
      {{kExportXLS}, true},
      {{kExportPDF}, true},
      {{kExportOriginal}, true},
      {{kExportZIP}, false},
      {{kExportSign}, false},
      {{kExportXLSGrouped}, false},
      {{kExportPDFFormatted}, false},
      {{kExportPDFDuplex}, false},
      {{kExportZIP, kExportSign, kExportXLSGrouped, kExportPDFFormatted, kExportPDFDuplex}, false},
      {{kExportZIP, kExportCSV}, true},
  };
  show();
  auto* start = control<QPushButton>("startButton");
  for (const Case& c : cases) {
    // A click toggles, so the switches are first set to off; otherwise the clicks would depend on
    // what the previous case left on.
    for (const QString& key : kExportSwitches) control<QCheckBox>(key)->setChecked(false);
    for (const QString& key : c.on) click(key);
    const std::string name = c.on.join('+').toStdString();
    EXPECT_EQ(controller_->canExport(), c.canExport) << name;
    EXPECT_EQ(start->isEnabled(), c.canExport) << name;
    for (const QString& key : kExportSwitches) EXPECT_EQ(stored(key), c.on.contains(key)) << name << ' ' << key.toStdString();
    EXPECT_FALSE(library_->moc()->hasChanges()) << name;  // each change is saved at once
  }
}

TEST_F(ExportWindowTest, ReorderingAndHidingColumnsThenCancellingStoresTheColumns) {
  show();
  VXColumnsConfigViewController* columns = controller_->colConfigController();
  const QString first = columns->columns().at(0)["id"].toString();
  const QString second = columns->columns().at(1)["id"].toString();
  // The target counts positions before the entry is taken out: moving entry 0 to 3 puts it behind
  // the third entry, so it ends at index 2 and the former second entry leads.
  columns->moveEntry(0, 3);
  // A checkbox changes the entry in place without telling anyone: only closing stores it.
  const QModelIndex hidden = columns->model()->index(0, 0);
  // Row 0 is now the former second column, and a checked box means hidden.
  ASSERT_TRUE(columns->model()->setData(hidden, Qt::Checked, Qt::CheckStateRole));
  click("cancelButton");

  EXPECT_EQ(response_, 0);
  EXPECT_FALSE(controller_->dialog()->isVisible());
  // Cancelling drops the export but keeps the column setup, so the order and the hidden flag are
  // expected in the settings.
  const std::optional<Value> saved = library_->settingsLocal()->qyExportColumns();
  ASSERT_TRUE(saved && saved->isArray());
  EXPECT_EQ(saved->at(0)["id"].toString(), second);
  EXPECT_TRUE(saved->at(0)["hidden"].toBool());
  EXPECT_EQ(saved->at(2)["id"].toString(), first);
  EXPECT_FALSE(library_->moc()->hasChanges());

  // The next window shows the stored order.
  controller_ = std::make_unique<VXExportController>(library_);
  EXPECT_EQ(controller_->colConfigController()->columns().at(0)["id"].toString(), second);
}

TEST_F(ExportWindowTest, ThePdfModeGoesToTheUserDefaultsAndStartEndsWithOne) {
  show();
  click("pdfModeSingle");
  // The fallback -1 is neither mode, so a value that was not written cannot pass for 0. Choosing
  // single first also makes the later 0 a real change.
  EXPECT_EQ(UserDefaults::standard().intValue(kExportPDFModeKey, -1), 1);
  click("pdfModePerDocument");
  EXPECT_EQ(UserDefaults::standard().intValue(kExportPDFModeKey, -1), 0);
  // Start is disabled without an output, so one is switched on before the click.
  click(kExportCSV);
  click("startButton");
  EXPECT_EQ(response_, 1);
  EXPECT_FALSE(controller_->dialog()->isVisible());
}

TEST_F(ExportWindowTest, EscapeCancels) {
  show();
  QTest::keyClick(controller_->dialog(), Qt::Key_Escape);
  EXPECT_EQ(response_, 0);
}

TEST_F(ExportWindowTest, HelpOpensTheConfiguredAddress) {
  UrlCatcher catcher;
  // While this handler is set, https addresses reach the catcher and no browser opens. It is
  // removed again before the catcher, a local object, goes away.
  QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
  UserDefaults::standard().setValue(kExportHelpUrlKey, QStringLiteral("https://help.example/export"));
  show();
  click("helpButton");
  QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
  EXPECT_EQ(catcher.opened, QList<QUrl>{QUrl(QStringLiteral("https://help.example/export"))});
}

TEST_F(ExportWindowTest, ScreenshotOfTheWindow) {
  click(kExportCSV);
  click(kExportPDF);
  show();
  const QString folder = QStringLiteral(QUILLDESK_ARTIFACTS_DIR);
  QDir().mkpath(folder);
  const QImage shot = controller_->dialog()->grab().toImage();
  EXPECT_GT(shot.width(), 300);
  EXPECT_TRUE(shot.save(QDir(folder).filePath("export-window.png")));
}

// The whole way a user goes: the export window, Start, the target dialog, the run.
TEST_F(ExportWindowTest, TheModuleRunsTheExportOnTheChosenTarget) {
  auto module = std::make_shared<VXExport>();
  module->setLibrary(library_);
  // The module makes its own controller, so the fixture's is dropped first.
  controller_.reset();
  const ExportDocuments documents{addDocument({.title = "One"}), addDocument({.title = "Two"})};
  QWidget window;
  window.show();
  std::optional<BatchExportResult> finished;
  module->exportForPositions(documents, &window, [&](const BatchExportResult& result) { finished = result; });
  VXExportController* controller = module->exportController();
  ASSERT_TRUE(controller);
  controller->dialog()->findChild<QCheckBox*>(kExportCSV)->setChecked(true);
  QTest::mouseClick(controller->dialog()->findChild<QPushButton*>("startButton"), Qt::LeftButton);

  QFileDialog* target = window.findChild<QFileDialog*>();
  ASSERT_TRUE(target);
  EXPECT_EQ(target->windowModality(), Qt::WindowModal);
  EXPECT_EQ(target->acceptMode(), QFileDialog::AcceptSave);
  target->selectFile(outPath(kExportProposedName));
  // accept is protected in QFileDialog, so it is invoked by name as a slot. The call is direct,
  // and the check right after it expects the whole export to be finished when it returns.
  QMetaObject::invokeMethod(target, "accept");

  ASSERT_TRUE(finished);
  EXPECT_TRUE(finished->ok()) << finished->errors.join('\n').toStdString();
  EXPECT_EQ(finished->files, QStringList{"Ledra.csv"});
  // The chosen name becomes a folder, with the CSV inside it.
  EXPECT_TRUE(QFileInfo(outPath(kExportProposedName + "/Ledra.csv")).isFile());
  // The module lets go of the library before TearDown closes it.
  module->setLibrary(nullptr);
}

// File > Export... of the library window opens the export window of the open library on it.
TEST(ExportWindowMenu, TheFileMenusExportCommandShowsTheExportWindow) {
  // Registration comes before the library is opened; the module is later looked up from that
  // library. This test uses no fixture because the application object opens its own library.
  VXExport::registerWithLibraries();
  // Declared before the application, so the folder is removed after the application is gone.
  QTemporaryDir dir;
  LibraryWindowApp app;
  ASSERT_TRUE(openNewLibraryWindow(app, dir.filePath(QStringLiteral("Books.quilldesk"))));
  VXLibraryWindow* window = app.document()->windowController()->libraryWindow();
  QAction* command = window->menuBar()->findChild<QAction*>(QStringLiteral("doExport"));
  ASSERT_TRUE(command);
  command->trigger();

  const std::shared_ptr<VXExport> module = VXExport::of(*app.document()->library());
  ASSERT_TRUE(module && module->exportController());
  QDialog* dialog = module->exportController()->dialog();
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->parentWidget(), window);
  EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
  // The dialog is modal to the library window, so it is ended before that window is closed.
  QTest::keyClick(dialog, Qt::Key_Escape);
  closeLibraryWindow(app);
}

}  // namespace
}  // namespace qd::testing

#include "export_window_test.moc"
