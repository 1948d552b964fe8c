/*
 * Connects a combo box to the document in both directions: the box's action goes to assign(), and
 * each change of document gives the box a new record source and represented object.
 */
#include "inspector/panels/vx_info_record_choice.h"

#include "inspector/fields/vx_combo_box.h"
#include "library/vx_ledra_library_base.h"
#include "platform/store/context_operations.h"

namespace qd {

VXInfoRecordChoice::VXInfoRecordChoice(QString entityName, QString keyPath, QObject* parent)
    : VXInfoPanel(parent), entityName_(std::move(entityName)), keyPath_(std::move(keyPath)) {}

void VXInfoRecordChoice::viewDidLoad() {
  VXInfoPanel::viewDidLoad();
  comboBox()->setAction([this](const QString& text) {
    if (document()) assign(*document(), text);
  });
}

void VXInfoRecordChoice::documentDidChange() {
  VXComboBox* box = comboBox();
  if (!document()) {
    // Without a document the box loses its object and its source, and with it the context pointer
    // held by the previous closure.
    box->setRepresentedObject(nullptr, QString());
    box->setRecordSource(nullptr, entityName_);
    return;
  }
  ObjectContext* context = document()->context();
  // The fetch runs whenever the box calls this closure, not here. A failed fetch gives an empty
  // list, and records that are not a BaseSchema are left out.
  box->setRecordSource(
      [context, entity = entityName_] {
        std::vector<BaseSchemaPtr> records;
        if (!context) return records;
        for (const RecordPtr& record :
             qyFetchReadingAll(*context, entity, Predicate::format(kVisibleDocumentsFormat)).value_or(std::vector<RecordPtr>{}))
          if (auto named = std::dynamic_pointer_cast<BaseSchema>(record)) records.push_back(std::move(named));
        return records;
      },
      entityName_);
  box->setRepresentedObject(document(), keyPath_);
}

}  // namespace qd
