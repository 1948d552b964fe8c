/*
 * Moves tags between the document and a token field. Display runs from the document through
 * QyTagsTransformer into the tokens, both on a new document and when observer_ reports a change;
 * edited tokens run back through writeTags, which then shows the document's state again.
 * Completion works apart from this on the current library and needs no panel.
 */
#include "inspector/panels/vx_info_tags.h"

#include "inspector/panels/tags_transformer.h"
#include "library/vx_ledra_library.h"
#include "library/vx_ledra_library_base.h"
#include "model/document_tags.h"
#include "platform/store/collation.h"
#include "platform/store/context_operations.h"
#include "ui_vx_info_tags.h"
#include "uikit/current_library.h"
#include "uikit/inline_completion.h"

#include <algorithm>
#include <set>

namespace qd {

VXInfoTagsTokenField::VXInfoTagsTokenField(QWidget* panelView) : VXTokenField(panelView) {
  connect(this, &VXTokenField::contentHeightChanged, this, &VXInfoTagsTokenField::updateHeight);
}

int VXInfoTagsTokenField::panelHeight(int contentHeight) {
  // Content 50 high gives max(41, 52) + 36 = 88; content 20 high gives 41 + 36 = 77.
  return std::max(kMinimumFieldHeight, contentHeight + 2) + kPanelChrome;
}

void VXInfoTagsTokenField::updateHeight() {
  // The field sits in the panel's view; the stack re-packs on that view's resize.
  QWidget* panel = window() == this ? nullptr : parentWidget();
  if (panel) panel->resize(panel->width(), panelHeight(contentHeight()));
}

VXInfoTags::VXInfoTags(QObject* parent) : VXInfoPanel(parent) {}

// Done here rather than left to the base destructor, because virtual calls still reach this
// class's overrides and ui_ and observer_ are still alive.
VXInfoTags::~VXInfoTags() { setDocument(nullptr); }

QWidget* VXInfoTags::loadView() { return loadForm(ui_); }

VXInfoTagsTokenField* VXInfoTags::tokenField() const { return ui_ ? ui_->tokenField : nullptr; }

void VXInfoTags::viewDidLoad() {
  VXInfoPanel::viewDidLoad();
  ui_->tokenField->setCompletions(&VXInfoTags::completions);
  connect(ui_->tokenField, &VXTokenField::tokensEdited, this, &VXInfoTags::writeTags);
}

QStringList VXInfoTags::completions(const QString& prefix) {
  const std::shared_ptr<VXLedraLibrary> library = currentLibrary();
  if (!library || !library->moc()) return {};
  const QString wanted = foldedForMatching(prefix);
  QStringList titles;
  for (const RecordPtr& record : qyFetchReadingAll(*library->moc(), TagSchema::kEntityName, Predicate::format(kVisibleDocumentsFormat))
                                     .value_or(std::vector<RecordPtr>{})) {
    const auto tag = std::dynamic_pointer_cast<TagSchema>(record);
    const QString title = tag ? tag->text(QStringLiteral("title")).value_or(QString()) : QString();
    // Both sides are folded the same way. If the folded prefix is empty, every tag with a title
    // matches.
    if (!title.isEmpty() && foldedForMatching(title).startsWith(wanted)) titles << title;
  }
  std::sort(titles.begin(), titles.end(), [](const QString& a, const QString& b) {
    return localizedCompare(a, b, CaseSensitivity::Insensitive) < 0;
  });
  return titles;
}

void VXInfoTags::documentDidChange() {
  observer_.setDocument(document());
  showTags();
}

void VXInfoTags::showTags() {
  ui_->tokenField->setTokens(document() ? QyTagsTransformer::transformedValue(qyTags(*document())) : QStringList());
  ui_->tokenField->updateHeight();
}

void VXInfoTags::writeTags(const QStringList& titles) {
  if (!document()) return;
  const std::shared_ptr<VXLedraLibrary> library = currentLibrary();
  const std::vector<std::shared_ptr<TagSchema>> tags =
      QyTagsTransformer::reverseTransformedValue(titles, library ? library->moc() : nullptr);
  // Comparing sets of uids ignores order and duplicates: tokens B, A against stored A, B write
  // nothing.
  std::set<QString> chosen, present;
  for (const auto& tag : tags) chosen.insert(tag->uid());
  for (const QString& uid : qyTagsUIDList(*document())) present.insert(uid);
  if (chosen != present) setQyTags(*document(), tags);
  // Runs even when nothing was written, so the tokens return to the transformer's form and order
  // instead of staying as typed.
  showTags();
}

}  // namespace qd
