// The info panels the inspector can show, by the class names its panel list uses
// ("VXInfoDate"). The inspector's own panels are registered on first use; the panels that come
// with later parts of the inspector register theirs the same way. Main thread only.

#ifndef QUILLDESK_INSPECTOR_PANELS_INFO_PANEL_REGISTRY_H_
#define QUILLDESK_INSPECTOR_PANELS_INFO_PANEL_REGISTRY_H_

#include "model/document_schema.h"
#include "uikit/vx_view_controller.h"

#include <QString>

#include <functional>
#include <memory>

namespace qd {

class VXInfoPanel;

struct InfoPanelClass {
  std::function<std::unique_ptr<VXViewController>()> make;
  // Gives the panel its document, or none before it is dropped.
  std::function<void(VXViewController& panel, const std::shared_ptr<DocumentSchema>& document)> show;
};

// Replaces an earlier registration of the name.
void registerInfoPanelClass(const QString& name, InfoPanelClass panelClass);
// The class registered under name; nullptr for none.
const InfoPanelClass* infoPanelClass(const QString& name);

// The class of a panel built on VXInfoPanel.
template <class Panel>
InfoPanelClass infoPanelClassOf() {
  return {[] { return std::make_unique<Panel>(); },
          [](VXViewController& panel, const std::shared_ptr<DocumentSchema>& document) {
            static_cast<Panel&>(panel).setDocument(document);
          }};
}

}  // namespace qd

#endif  // QUILLDESK_INSPECTOR_PANELS_INFO_PANEL_REGISTRY_H_
