// RecordBinding: ties one control of an info panel to a key path of the shown document, as
// the panels' forms ask for it with the user-defined key "vxKeyPath" ("representedObject.notes").
//
// The control shows the stored value at once and again on every change report of the
// document's context that names the document or a record it refers to (its contact, category
// or document type), right inside that report, so a change made by sync, a click or another
// panel shows in the turn it is reported. The binding writes only after the user edited the
// control, and only a value that differs from the stored one: showing a document, switching to
// another one and re-reading write nothing, so they make no change record for other devices.
// An edit is written through the document's own setter and saved with its context.
//
// Controls: line edits (through their value transformer, when they have one), plain-text
// editors, editable combo boxes, checkable buttons and labels (which only show). Main thread
// only.

#ifndef QUILLDESK_INSPECTOR_BINDING_RECORD_BINDING_H_
#define QUILLDESK_INSPECTOR_BINDING_RECORD_BINDING_H_

#include "inspector/binding/document_observer.h"
#include "model/document_schema.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

namespace qd {

inline constexpr char kKeyPathFormKey[] = "vxKeyPath";

class RecordBinding : public QObject {
  Q_OBJECT

 public:
  // Binds control (which becomes the binding's parent) to the form key path.
  RecordBinding(QWidget* control, const QString& formKeyPath);
  ~RecordBinding() override;

  // One binding for every control at or below root that carries "vxKeyPath", in tree order.
  static std::vector<RecordBinding*> bindForm(QWidget* root);
  // The binding of a control, or nullptr.
  static RecordBinding* of(const QWidget* control);
  // The document's part of a form key path: "representedObject.tax" gives "tax".
  static QString documentKeyPath(const QString& formKeyPath);

  const QString& formKeyPath() const { return formKeyPath_; }
  const QString& keyPath() const { return keyPath_; }
  QWidget* control() const { return control_; }

  // Shows the document's value; nullptr empties the control. A pending user edit is written
  // to the document shown so far first, so a switch loses nothing typed.
  void setDocument(std::shared_ptr<DocumentSchema> document);
  const std::shared_ptr<DocumentSchema>& document() const { return document_; }

  Value storedValue() const;
  // Writes value to the key path when it differs from the stored one and saves; true when it
  // wrote. Key paths through other records are read-only.
  bool write(const Value& value);
  // Shows the stored value again; the control's edit state is dropped.
  void reread();
  // Writes what the user typed, when the user edited the control since it last showed a value.
  void commitEdit();

 Q_SIGNALS:
  // After the control showed a value (a document, a re-read).
  void valueShown();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void connectControl();
  void show(const Value& value);
  Value typedValue() const;

  QPointer<QWidget> control_;
  QString formKeyPath_;
  QString keyPath_;
  std::shared_ptr<DocumentSchema> document_;
  DocumentObserver observer_;
  bool showing_ = false;  // inside show(): the control's change signals are no edits
  bool edited_ = false;
};

}  // namespace qd

#endif  // QUILLDESK_INSPECTOR_BINDING_RECORD_BINDING_H_
