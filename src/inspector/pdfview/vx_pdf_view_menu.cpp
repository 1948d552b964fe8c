// The viewer's context menu: the base items of a PDF viewer (copy, zoom, display modes,
// page turning). Texts are looked up each time the menu is built.

#include "inspector/pdfview/vx_pdf_view.h"

#include "uikit/localize.h"

#include <QActionGroup>
#include <QMenu>

namespace qd {
namespace {

QAction* addItem(QMenu& menu, const char* title, std::function<void()> action) {
  QAction* item = menu.addAction(localize(QString::fromUtf8(title)));
  QObject::connect(item, &QAction::triggered, &menu, std::move(action));
  return item;
}

}  // namespace

std::unique_ptr<QMenu> VXPDFView::menuForEvent(const QPoint& viewportPoint) {
  auto menu = std::make_unique<QMenu>();
  currentPageIndex_ = pageAndPoint(viewportPoint, true);
  addItem(*menu, "Copy", [this] { copy(); })->setEnabled(hasSelection());
  menu->addSeparator();
  addItem(*menu, "Zoom In", [this] { zoomIn(); });
  addItem(*menu, "Zoom Out", [this] { zoomOut(); });
  addItem(*menu, "Actual Size", [this] { actualSize(); });
  QAction* automatic = addItem(*menu, "Automatically Resize", [this] { setAutoScales(!autoScales_); });
  automatic->setCheckable(true);
  automatic->setChecked(autoScales_);
  menu->addSeparator();
  const std::pair<const char*, DisplayMode> modes[] = {{"Single Page", SinglePage},
                                                       {"Single Page Continuous", SinglePageContinuous},
                                                       {"Two Pages", TwoUp},
                                                       {"Two Pages Continuous", TwoUpContinuous}};
  for (const auto& [title, mode] : modes) {
    QAction* item = addItem(*menu, title, [this, mode = mode] { setDisplayMode(mode); });
    item->setCheckable(true);
    item->setChecked(mode_ == mode);
  }
  menu->addSeparator();
  addItem(*menu, "Next Page", [this] { goToNextPage(); });
  addItem(*menu, "Previous Page", [this] { goToPreviousPage(); });
  return menu;
}

}  // namespace qd
