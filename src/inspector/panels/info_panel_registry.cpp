/*
 * Maps panel names to pairs of functions, one that makes a panel and one that hands it a document.
 * The table lives in a single function-local static that is filled with the built-in panels on
 * first access, and both registration and lookup go through it. Most entries come from
 * infoPanelClassOf; the bank panel has its own pair because it needs a signal connected and its
 * height set.
 */
#include "inspector/panels/info_panel_registry.h"

#include "inspector/panels/vx_info_category.h"
#include "inspector/panels/vx_info_contact.h"
#include "inspector/panels/vx_info_date.h"
#include "inspector/panels/vx_info_debug.h"
#include "inspector/panels/vx_info_gross.h"
#include "inspector/panels/vx_info_in_out_doc.h"
#include "inspector/panels/vx_info_notes.h"
#include "inspector/panels/vx_info_payment.h"
#include "inspector/panels/vx_info_reference.h"
#include "inspector/panels/vx_info_tags.h"
#include "inspector/panels/vx_info_tax_values.h"
#include "inspector/panels/vx_info_title.h"
#include "inspector/payment/vx_info_bank.h"
#include "window/main_view_controller.h"

#include <QApplication>
#include <QHash>
#include <QPointer>

namespace qd {

namespace {

QHash<QString, InfoPanelClass>& registry() {
  // Filled on the first call, whichever function makes it, so a later registration under a
  // built-in name replaces that entry and is not overwritten by it.
  static QHash<QString, InfoPanelClass> classes = [] {
    QHash<QString, InfoPanelClass> builtIn;
    builtIn.insert(QStringLiteral("VXInfoInOutDoc"), infoPanelClassOf<VXInfoInOutDoc>());
    builtIn.insert(QStringLiteral("VXInfoReference"), infoPanelClassOf<VXInfoReference>());
    builtIn.insert(QStringLiteral("VXInfoTitle"), infoPanelClassOf<VXInfoTitle>());
    builtIn.insert(QStringLiteral("VXInfoDate"), infoPanelClassOf<VXInfoDate>());
    builtIn.insert(QStringLiteral("VXInfoTaxValues"), infoPanelClassOf<VXInfoTaxValues>());
    builtIn.insert(QStringLiteral("VXInfoNotes"), infoPanelClassOf<VXInfoNotes>());
    builtIn.insert(QStringLiteral("VXInfoPayment"), infoPanelClassOf<VXInfoPayment>());
    builtIn.insert(QStringLiteral("VXInfoDebug"), infoPanelClassOf<VXInfoDebug>());
    builtIn.insert(QStringLiteral("VXInfoGross"), infoPanelClassOf<VXInfoGross>());
    builtIn.insert(QStringLiteral("VXInfoContact"), infoPanelClassOf<VXInfoContact>());
    builtIn.insert(QStringLiteral("VXInfoCategory"), infoPanelClassOf<VXInfoCategory>());
    builtIn.insert(QStringLiteral("VXInfoTags"), infoPanelClassOf<VXInfoTags>());
    builtIn.insert(QStringLiteral("VXInfoBank"),
                   {[] {
                      auto panel = std::make_unique<VXInfoBank>();
                      // The raw pointer stays valid in the handler below: the connection has the
                      // panel as its context and ends with it.
                      VXInfoBank* bank = panel.get();
                      // On the next turn: the form replaces the list whose detail holds this panel.
                      QObject::connect(bank, &VXInfoBank::librarySettingsRequested, bank, [bank] {
                        // Queued on qApp and not on the panel, so the call still runs if the panel
                        // is gone by then. The window is looked up now, while the view exists, and
                        // the QPointer turns null if the window is destroyed in between.
                        QMetaObject::invokeMethod(
                            qApp, [window = QPointer<QWidget>(bank->view()->window())] {
                              VXMainViewController::showLibrarySettingsOf(window.data());
                            },
                            Qt::QueuedConnection);
                      });
                      // Built in code without a form: its height is what its layout needs.
                      panel->view()->resize(panel->view()->width(), panel->view()->sizeHint().height());
                      return panel;
                    },
                    [](VXViewController& panel, const std::shared_ptr<DocumentSchema>& document) {
                      // The cast relies on the panel having been made by this same entry, so make
                      // and show must be used as a pair.
                      static_cast<VXInfoBank&>(panel).setDocument(document);
                    }});
    return builtIn;
  }();
  return classes;
}

}  // namespace

void registerInfoPanelClass(const QString& name, InfoPanelClass panelClass) {
  registry().insert(name, std::move(panelClass));
}

const InfoPanelClass* infoPanelClass(const QString& name) {
  const auto found = registry().constFind(name);
  // The pointer leads into the hash, and a later registration can move or replace the entry. Use
  // it at once and do not keep it.
  return found == registry().constEnd() ? nullptr : &*found;
}

}  // namespace qd
