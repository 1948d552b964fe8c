/*
 * Lays out the watched-folders section: a wrapped explanation above a list widget that does the
 * folder work itself. The view fixes the list's height and gives it chooseFolder as the way to ask
 * for a folder. It shows nothing from the settings record, so its showSettings is empty and the
 * constructor does not call followSettings.
 */
#include "settings/library/observed_folders_settings_view.h"

#include "import/sources/vx_settings_tracked_folders.h"
#include "uikit/localize.h"

#include <QFileDialog>
#include <QLabel>
#include <QVBoxLayout>

namespace qd {

QString ObservedFoldersSettingsView::explanationKey() {
  // A change of wording here also changes the key that localize looks up.
  return QStringLiteral(
      "Neue Dateien in diesen Ordnern werden automatisch importiert, wenn diese Bibliothek in Quilldesk "
      "geöffnet ist. Die Einstellungen gelten nur für diesen Rechner. Andere Rechner können andere Ordner "
      "beobachten.");
}

ObservedFoldersSettingsView::ObservedFoldersSettingsView(const std::shared_ptr<VXLedraLibrary>& library,
                                                         QWidget* parent)
    : LibrarySettingsPane(library, parent), folders_(new VXSettingsTrackedFolders(library, this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(8);
  auto* explanation = new QLabel(localize(explanationKey()), this);
  explanation->setObjectName(QStringLiteral("observedFoldersExplanation"));
  explanation->setWordWrap(true);
  explanation->setAlignment(Qt::AlignHCenter);
  layout->addWidget(explanation);
  folders_->setFixedHeight(kFoldersHeight);
  folders_->setFolderChooser(&ObservedFoldersSettingsView::chooseFolder);
  layout->addWidget(folders_);
}

QString ObservedFoldersSettingsView::chooseFolder(QWidget* parent) {
  QFileDialog dialog(parent ? parent->window() : nullptr, localize(QStringLiteral("Choose a folder to watch")));
  // Together with the parent's top-level window as owner, this blocks input to that window instead
  // of the whole application while exec waits.
  dialog.setWindowModality(Qt::WindowModal);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  // Accepting without a selection counts as cancelling; the test also guards constFirst, which
  // needs a list with at least one element.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().constFirst();
}

}  // namespace qd
