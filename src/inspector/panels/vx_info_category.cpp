/*
 * Turns the typed text into a category record and stores that record's uid, not its title, in the
 * document. The base class gets the entity name and the document key, while this class supplies
 * the form and the assignment.
 */
#include "inspector/panels/vx_info_category.h"

#include "platform/store/context_operations.h"
#include "ui_vx_info_category.h"

namespace qd {

namespace {

// Line breaks stay, unlike with trimmed(). Text of blanks alone gives an empty string, since start
// then runs up to end.
QString withoutBlanksAndTabs(const QString& text) {
  qsizetype start = 0, end = text.size();
  const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
  while (start < end && blank(text[start])) ++start;
  while (end > start && blank(text[end - 1])) --end;
  return text.mid(start, end - start);
}

}  // namespace

VXInfoCategory::VXInfoCategory(QObject* parent)
    : VXInfoRecordChoice(CategorySchema::kEntityName, QStringLiteral("category"), parent) {}

// Released here because ui_ and this class's overrides no longer exist in the base destructor.
VXInfoCategory::~VXInfoCategory() { setDocument(nullptr); }

QWidget* VXInfoCategory::loadView() { return loadForm(ui_); }

VXComboBox* VXInfoCategory::comboBox() const { return ui_ ? ui_->comboBox : nullptr; }

void VXInfoCategory::assign(DocumentSchema& document, const QString& text) {
  const QString title = withoutBlanksAndTabs(text);
  // An emptied field removes the category, as it does the contact.
  std::optional<QString> uid;
  if (!title.isEmpty())
    if (BaseSchemaPtr category = document.qyAssignByTitleWithEntityName(CategorySchema::kEntityName, title, std::nullopt))
      uid = category->uid();
  // The uid is also empty when no record came back for the title, which clears the category.
  document.setValue(QStringLiteral("category"), uid ? Value(*uid) : Value());
  if (ObjectContext* context = document.context()) qySaveAndHandleError(*context);
}

}  // namespace qd
