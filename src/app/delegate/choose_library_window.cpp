/*
 * Builds a window from a list of recent entries and turns what the user picks into signals,
 * leaving the opening itself to whoever is connected. The constructor stores an entry's URL in its
 * list row. A double click and the Open button both end in openSelected, which reads that URL back
 * from the current row. A library made with the New button is announced through the same
 * openRequested signal.
 */
#include "app/delegate/choose_library_window.h"

#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "library/new_library/new_library_panel.h"
#include "uikit/localize.h"

namespace qd {

ChooseLibraryWindow::ChooseLibraryWindow(const QList<QVariantMap>& recent, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("fleWindow"));
  setWindowTitle(QStringLiteral("Quilldesk"));
  auto* layout = new QVBoxLayout(this);
  auto* heading = new QLabel(localize(QStringLiteral("Choose a library")));
  QFont font = heading->font();
  font.setPointSizeF(font.pointSizeF() * 1.4);
  font.setBold(true);
  heading->setFont(font);
  layout->addWidget(heading);
  layout->addWidget(new QLabel(localize(QStringLiteral("Recent libraries"))));
  recent_ = new QListWidget;
  recent_->setObjectName(QStringLiteral("recentLibraries"));
  for (const QVariantMap& entry : recent) {
    auto* item = new QListWidgetItem(entry.value(QStringLiteral("title")).toString(), recent_);
    item->setToolTip(QDir::toNativeSeparators(entry.value(QStringLiteral("path")).toString()));
    // The row carries the URL itself, so two libraries with the same title still open the right
    // one.
    item->setData(Qt::UserRole, entry.value(QStringLiteral("url")));
  }
  // Preselecting the first row gives the default Open button a target without a click in the list.
  if (recent_->count() > 0) recent_->setCurrentRow(0);
  layout->addWidget(recent_);
  connect(recent_, &QListWidget::itemDoubleClicked, this, &ChooseLibraryWindow::openSelected);

  auto* buttons = new QHBoxLayout;
  auto* create = new QPushButton(localize(QStringLiteral("New Library...")));
  create->setObjectName(QStringLiteral("newLibrary"));
  auto* panel = new QPushButton(localize(QStringLiteral("Open Library...")));
  panel->setObjectName(QStringLiteral("openLibrary"));
  auto* open = new QPushButton(localize(QStringLiteral("Open")));
  open->setObjectName(QStringLiteral("openRecent"));
  open->setDefault(true);
  // Evaluated once, so it has to follow the loop that adds the rows.
  open->setEnabled(recent_->count() > 0);
  buttons->addWidget(create);
  buttons->addWidget(panel);
  buttons->addStretch();
  buttons->addWidget(open);
  layout->addLayout(buttons);
  connect(create, &QPushButton::clicked, this,
          [this] { doCreateNewDocument(this, [this](const QUrl& url) { Q_EMIT openRequested(url); }); });
  connect(panel, &QPushButton::clicked, this, &ChooseLibraryWindow::openPanelRequested);
  connect(open, &QPushButton::clicked, this, &ChooseLibraryWindow::openSelected);
  resize(460, 320);
}

// With no current row nothing is emitted.
void ChooseLibraryWindow::openSelected() {
  if (QListWidgetItem* item = recent_->currentItem()) Q_EMIT openRequested(item->data(Qt::UserRole).toUrl());
}

void ChooseLibraryWindow::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  // An event is spontaneous only when it came from the window system; a close() or hide() from the
  // program therefore does not count as the user closing the window.
  if (event->isAccepted() && event->spontaneous()) Q_EMIT closedByUser();
}

}  // namespace qd
