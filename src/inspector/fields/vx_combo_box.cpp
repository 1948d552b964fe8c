/*
 * Keeps a line edit, its suggestion list and one reference in a document in step. Typing runs
 * through the completion and then rebuilds the list, while Return, a click in the list or leaving
 * a modified field ends in createObject. That either hands the text to the action or stores a uid
 * under the key path and saves. updateValue is the way back: it reads the uid and shows the
 * record's title, but only while the line edit's modified flag is clear, so that flag decides
 * whether the text belongs to the user or to the document.
 */
#include "inspector/fields/vx_combo_box.h"

#include "foundation/interface_notifications.h"
#include "model/record_lookup.h"
#include "platform/store/context_operations.h"
#include "platform/store/object_context.h"
#include "uikit/inline_completion.h"

#include <QKeyEvent>
#include <QListWidget>

#include <algorithm>

namespace qd {

namespace {

const QString kTitleKey = QStringLiteral("title");

QString titleOf(const BaseSchemaPtr& record) { return record ? record->text(kTitleKey).value_or(QString()) : QString(); }

QString folded(const QString& text) { return foldedForMatching(text); }

}  // namespace

VXComboBox::VXComboBox(QWidget* parent) : QLineEdit(parent) {
  list_ = new QListWidget(this);
  // A window of its own that takes no focus, so typing goes on in the line edit while the list is
  // open and a click in it does not end the editing first.
  list_->setWindowFlags(Qt::ToolTip | Qt::WindowDoesNotAcceptFocus);
  list_->setFocusPolicy(Qt::NoFocus);
  connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    setText(item->text());
    list_->hide();
    createObject(text());
  });
  connect(this, &QLineEdit::textEdited, this, &VXComboBox::textWasEdited);
  connect(this, &QLineEdit::returnPressed, this, [this] {
    list_->hide();
    createObject(text());
  });
}

VXComboBox::~VXComboBox() = default;

void VXComboBox::setRecordSource(RecordSource source, const QString& entityName) {
  source_ = std::move(source);
  entityName_ = entityName;
}

void VXComboBox::setRepresentedObject(std::shared_ptr<DocumentSchema> document, const QString& keyPath) {
  keyPath_ = keyPath;
  observer_.setDocument(std::move(document));
  completion_.reset();
  // Text typed for the former document would otherwise stay, as updateValue leaves a modified
  // field alone.
  setModified(false);
  updateValue();
}

std::vector<BaseSchemaPtr> VXComboBox::records() const {
  std::vector<BaseSchemaPtr> found = source_ ? source_() : std::vector<BaseSchemaPtr>{};
  // By title ignoring case and diacritics, so "Müller" comes before "Muller GmbH".
  std::stable_sort(found.begin(), found.end(), [](const BaseSchemaPtr& a, const BaseSchemaPtr& b) {
    const int byFolded = folded(titleOf(a)).compare(folded(titleOf(b)));
    // Titles with the same folded form are ordered by their unfolded text; those still equal keep
    // the order of the source.
    return byFolded != 0 ? byFolded < 0 : titleOf(a).compare(titleOf(b), Qt::CaseInsensitive) < 0;
  });
  return found;
}

QStringList VXComboBox::comboBoxContents() const {
  const QString wanted = folded(completion_.partial());
  QStringList titles;
  for (const BaseSchemaPtr& record : records())
    if (wanted.isEmpty() || folded(titleOf(record)).contains(wanted)) titles << titleOf(record);
  return titles;
}

void VXComboBox::updateValue() {
  const std::shared_ptr<DocumentSchema>& document = observer_.document();
  if (!document || keyPath_.isEmpty() || isModified()) return;
  const std::optional<QString> uid = document->text(keyPath_);
  QString title;
  if (uid && keyPath_ == QLatin1String("contact"))
    title = titleOf(fetchRecord<ContactSchema>(uid, document->context()));
  else if (uid && keyPath_ == QLatin1String("category"))
    title = titleOf(fetchRecord<CategorySchema>(uid, document->context()));
  // setText also moves the cursor and drops the selection and undo history, so an unchanged title
  // is not set again.
  if (text() != title) setText(title);
}

void VXComboBox::textWasEdited(const QString& text) {
  completion_.textEdited(*this, text, [this] {
    QStringList titles;
    for (const BaseSchemaPtr& record : records()) titles << titleOf(record);
    return titles;
  });
  // Must follow textEdited, because the list is filtered by the completion's partial text.
  reloadList();
}

void VXComboBox::reloadList() {
  list_->clear();
  list_->addItems(comboBoxContents());
  if (!isVisible() || completion_.partial().isEmpty() || list_->count() == 0) {
    list_->hide();
    return;
  }
  list_->setFixedWidth(width());
  list_->move(mapToGlobal(QPoint(0, height())));
  list_->show();
}

void VXComboBox::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) list_->hide();
  QLineEdit::keyPressEvent(event);
}

void VXComboBox::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  list_->hide();
  // After Return the flag is already clear, so leaving the field does not assign the same text a
  // second time.
  if (isModified()) createObject(text());
}

void VXComboBox::createObject(const QString& text) {
  // Cleared before anything is written: the updateValue calls below, and those the observer makes,
  // return early on a modified field.
  setModified(false);
  completion_.reset();
  if (action_) {
    action_(text);
    updateValue();
    return;
  }
  const std::shared_ptr<DocumentSchema>& document = observer_.document();
  if (!document || keyPath_.isEmpty()) return;
  if (text.trimmed().isEmpty()) {
    document->setValue(keyPath_, Value());
  } else {
    BaseSchemaPtr record;
    const QString wanted = folded(text);
    for (const BaseSchemaPtr& candidate : records())
      if (folded(titleOf(candidate)) == wanted) {
        // When several records share the folded title, the first in the order of records() is
        // taken.
        record = candidate;
        break;
      }
    ObjectContext* context = document->context();
    if (!record && context && !entityName_.isEmpty()) {
      record = std::dynamic_pointer_cast<BaseSchema>(context->insertNewObject(entityName_));
      if (record) {
        record->setValue(kTitleKey, text);
        postInterfaceNotification(kShouldOpenTreeItemNotification, Value(record->uid()));
      }
    }
    // With no match and no new record the reference is cleared, and updateValue then empties the
    // field.
    document->setValue(keyPath_, record ? Value(record->uid()) : Value());
  }
  if (ObjectContext* context = document->context()) qySaveAndHandleError(*context);
  updateValue();
}

}  // namespace qd
