// VXComboBox: the inspector's field for choosing a named record (a contact, a category) by
// typing. It offers the records whose title contains the typed text and completes the typed
// text to the first title that begins with it, both ignoring case and diacritics (through
// foldText, which a QCompleter cannot do); the typed letters stay as typed and the completed
// tail is selected. It shows the title of the record the document refers to and follows its
// changes and renames. When editing ends the text goes to the owner's action, or, without
// one, the box assigns the record of that title itself, making it when no record has it.
//
// Main thread only.

#ifndef QUILLDESK_INSPECTOR_FIELDS_VX_COMBO_BOX_H_
#define QUILLDESK_INSPECTOR_FIELDS_VX_COMBO_BOX_H_

#include "inspector/binding/document_observer.h"
#include "model/base_schema.h"
#include "model/document_schema.h"
#include "uikit/inline_completion.h"

#include <QLineEdit>

#include <functional>
#include <memory>
#include <vector>

class QListWidget;

namespace qd {

class VXComboBox : public QLineEdit {
  Q_OBJECT

 public:
  using RecordSource = std::function<std::vector<BaseSchemaPtr>()>;
  using Action = std::function<void(const QString& text)>;

  explicit VXComboBox(QWidget* parent = nullptr);
  ~VXComboBox() override;

  // The records offered, sorted by title ignoring case; and the entity new records get.
  void setRecordSource(RecordSource source, const QString& entityName);
  // The document and its key path: "contact" or "category" (a uid).
  void setRepresentedObject(std::shared_ptr<DocumentSchema> document, const QString& keyPath);
  void setAction(Action action) { action_ = std::move(action); }

  // The titles offered now: all, or those containing the partial string.
  QStringList comboBoxContents() const;
  const QString& partialString() const { return completion_.partial(); }
  QListWidget* popupList() const { return list_; }
  // Shows the current title.
  void updateValue();
  // What the end of editing does with text.
  void createObject(const QString& text);

 protected:
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void textWasEdited(const QString& text);
  void reloadList();
  std::vector<BaseSchemaPtr> records() const;

  RecordSource source_;
  QString entityName_;
  QString keyPath_;
  Action action_;
  InlineCompletion completion_;
  QListWidget* list_ = nullptr;
  DocumentObserver observer_{[this] { updateValue(); }};
};

}  // namespace qd

#endif  // QUILLDESK_INSPECTOR_FIELDS_VX_COMBO_BOX_H_
