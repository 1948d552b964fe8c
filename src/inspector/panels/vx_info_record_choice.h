// VXInfoRecordChoice: the base of the panels that choose a named record of the document (its
// contact, its category) in a VXComboBox. It offers the records of the entity that are
// neither deleted nor archived and hands the typed title to the subclass's assign().

#ifndef QUILLDESK_INSPECTOR_PANELS_VX_INFO_RECORD_CHOICE_H_
#define QUILLDESK_INSPECTOR_PANELS_VX_INFO_RECORD_CHOICE_H_

#include "inspector/panels/vx_info_panel.h"

namespace qd {

class VXComboBox;

class VXInfoRecordChoice : public VXInfoPanel {
  Q_OBJECT

 public:
  VXInfoRecordChoice(QString entityName, QString keyPath, QObject* parent = nullptr);

  virtual VXComboBox* comboBox() const = 0;

 protected:
  void viewDidLoad() override;
  void documentDidChange() override;
  // The end of an edit with the box's text; the subclass assigns and saves.
  virtual void assign(DocumentSchema& document, const QString& text) = 0;

 private:
  QString entityName_;
  QString keyPath_;
};

}  // namespace qd

#endif  // QUILLDESK_INSPECTOR_PANELS_VX_INFO_RECORD_CHOICE_H_
