/*
 * Puts together the settings window from its panes and returns it without showing it, which is
 * left to the caller.
 */
#include "app/delegate/settings_window.h"

#include "app/shell/updater.h"
#include "import/ocr/qy_vision_ocr.h"
#include "settings/app/general_pane.h"
#include "settings/app/ocr_pane.h"
#include "uikit/localize.h"

namespace qd {

SettingsWindow* makeApplicationSettingsWindow(QWidget* parent) {
  auto* window = new SettingsWindow(parent);
  window->addPane({QStringLiteral("general"), localize(QStringLiteral("g.general")),
                   QIcon::fromTheme(QStringLiteral("preferences-system")), new GeneralPane([] {
                     // The updater is looked up at each request instead of being captured, so the
                     // pane does not depend on one existing when it is made.
                     if (Updater* updater = Updater::shared()) updater->check(false);
                   })});
  window->addPane({QStringLiteral("ocr"), localize(QStringLiteral("g.ocr")),
                   QIcon::fromTheme(QStringLiteral("scanner")), new OcrPane(qyVisionOCR::availableLanguages())});
  return window;
}

}  // namespace qd
