/*
 * Shows the watched folders as a table and turns clicks into changes of their records. reload()
 * fills the table and rows_ together, so a table row is also the index into rows_; removing,
 * opening and the check boxes rely on that. Adding and removing go through VXSources, which also
 * renews the observers, while a check box writes to the record directly. The library is held
 * weakly and locked for each use, so the pane does not keep it alive.
 */
#include "import/sources/vx_settings_tracked_folders.h"

#include "foundation/logger.h"
#include "import/sources/source_folder.h"
#include "import/sources/vx_sources.h"
#include "library/vx_ledra_library.h"
#include "uikit/localize.h"
#include "uikit/open_url.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qd {

namespace {

// kColumns comes last, so its value, 3, is the number of columns.
enum Column { kTitle, kPath, kDeleteAfterImport, kColumns };

}  // namespace

VXSettingsTrackedFolders::VXSettingsTrackedFolders(std::shared_ptr<VXLedraLibrary> library, QWidget* parent)
    : QWidget(parent), library_(library) {
  setObjectName(QStringLiteral("VXSettingsTrackedFolders"));
  table_ = new QTableWidget(0, kColumns);
  table_->setObjectName(QStringLiteral("tableView"));
  table_->setHorizontalHeaderLabels({localize(QStringLiteral("Folder")), localize(QStringLiteral("Path")),
                                     localize(QStringLiteral("Delete after import"))});
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->verticalHeader()->hide();
  auto* add = new QPushButton(QStringLiteral("+"));
  auto* remove = new QPushButton(QStringLiteral("−"));
  add->setObjectName(QStringLiteral("addSource"));
  remove->setObjectName(QStringLiteral("removeSource"));
  add->setToolTip(localize(QStringLiteral("Add a watched folder")));
  remove->setToolTip(localize(QStringLiteral("Remove the selected watched folders")));
  auto* help = new QPushButton(QStringLiteral("?"));
  help->setObjectName(QStringLiteral("help"));
  help->setToolTip(localize(QStringLiteral("About watched folders")));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(add);
  buttons->addWidget(remove);
  buttons->addStretch();
  buttons->addWidget(help);
  // The layout is installed on this widget, so the table and buttons added through it become its
  // children and are deleted with it.
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(table_);
  layout->addLayout(buttons);
  connect(add, &QPushButton::clicked, this, &VXSettingsTrackedFolders::doAddSource);
  connect(remove, &QPushButton::clicked, this, &VXSettingsTrackedFolders::doRemoveSource);
  connect(table_, &QTableWidget::cellDoubleClicked, this, &VXSettingsTrackedFolders::doDoubleClick);
  connect(help, &QPushButton::clicked, this, &VXSettingsTrackedFolders::doOpenHelp);
  // The folder dialog is only the default; setFolderChooser() replaces it.
  chooser_ = [](QWidget* parent) {
    return QFileDialog::getExistingDirectory(parent, localize(QStringLiteral("Choose a folder to watch")));
  };
  reload();
}

// The callback holds a bare this, so its registration must not outlive the pane.
VXSettingsTrackedFolders::~VXSettingsTrackedFolders() { NotificationCenter::defaultCenter().removeObserver(observer_); }

void VXSettingsTrackedFolders::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The check keeps a second show event from registering again and losing the first id.
  if (!observer_)
    observer_ = NotificationCenter::defaultCenter().addObserver(
        kWillUpdateWatchedFoldersList, nullptr, [this](const auto&) { reload(); },
        NotificationCenter::Delivery::MainThread);
  // Changes made while the pane was hidden were not reported to it.
  reload();
}

void VXSettingsTrackedFolders::hideEvent(QHideEvent* event) {
  NotificationCenter::defaultCenter().removeObserver(observer_);
  observer_ = 0;
  QWidget::hideEvent(event);
}

std::shared_ptr<VXSources> VXSettingsTrackedFolders::sources() const {
  std::shared_ptr<VXLedraLibrary> library = library_.lock();
  return library ? VXSources::of(*library) : nullptr;
}

void VXSettingsTrackedFolders::reload() {
  std::shared_ptr<VXLedraLibrary> library = library_.lock();
  filling_ = true;
  table_->setRowCount(0);
  rows_.clear();
  if (library && library->moc()) {
    rows_ = SourceSchema::qyAllActiveWithMoc(*library->moc());
    for (const std::shared_ptr<SourceSchema>& source : rows_) {
      const int row = table_->rowCount();
      table_->insertRow(row);
      auto* title = new QTableWidgetItem(source->title());
      title->setToolTip(sourceImage(*source));
      table_->setItem(row, kTitle, title);
      table_->setItem(row, kPath, new QTableWidgetItem(sourceSubTitle(*source)));
      auto* box = new QCheckBox;
      box->setChecked(source->flag(QStringLiteral("deleteAfterImport")));
      box->setEnabled(sourceCanDeleteAfterImport(*source));
      // The captured row stays right because rows are not moved singly: each reload drops all of
      // them with their boxes. Sorting the table would break the match with rows_.
      connect(box, &QCheckBox::toggled, this, [this, row](bool on) { setDeleteAfterImport(row, on); });
      table_->setCellWidget(row, kDeleteAfterImport, box);
    }
  }
  table_->resizeColumnToContents(kTitle);
  filling_ = false;
}

void VXSettingsTrackedFolders::doAddSource() {
  // The strong pointer keeps the module alive while a modal dialog runs its own event loop.
  std::shared_ptr<VXSources> sources = this->sources();
  const QString folder = chooser_ ? chooser_(this) : QString();
  if (!sources || folder.isEmpty()) return;
  if (std::optional<QString> refusal = sources->addTrackedFolder(folder, true))
    QMessageBox::warning(this, localize(QStringLiteral("Watched Folders")), *refusal);
  reload();
}

void VXSettingsTrackedFolders::doRemoveSource() {
  std::shared_ptr<VXLedraLibrary> library = library_.lock();
  std::shared_ptr<VXSources> sources = this->sources();
  if (!library || !library->moc() || !sources) return;
  // Marking a record does not change rows_, so the selected indexes still match it until reload().
  for (const QModelIndex& index : table_->selectionModel()->selectedRows())
    if (index.row() < int(rows_.size())) rows_[size_t(index.row())]->setQyIsDeleted(true);
  // Saves the marks and sets the observed folders anew, so it comes before reload() fetches the
  // list.
  sources->updateFileObservers();
  reload();
}

void VXSettingsTrackedFolders::doOpenHelp() { qyOpenUrl(helpPage(QStringLiteral("observe"))); }

// Goes by the selection, not by the row and column the signal carries.
void VXSettingsTrackedFolders::doDoubleClick() {
  std::shared_ptr<VXLedraLibrary> library = library_.lock();
  const QModelIndexList rows = table_->selectionModel()->selectedRows();
  if (!library || !library->moc() || rows.isEmpty()) return;
  if (rows.first().row() < int(rows_.size()))
    QDesktopServices::openUrl(sourceFolderURL(*rows_[size_t(rows.first().row())]));
}

// An import pass reads the flag from the record when it starts, so a change also holds for files
// still waiting in the gate.
void VXSettingsTrackedFolders::setDeleteAfterImport(int row, bool on) {
  std::shared_ptr<VXLedraLibrary> library = library_.lock();
  if (filling_ || !library || !library->moc()) return;
  if (row >= int(rows_.size())) return;
  rows_[size_t(row)]->setValue(QStringLiteral("deleteAfterImport"), on);
  library->saveDocument();
}

}  // namespace qd
