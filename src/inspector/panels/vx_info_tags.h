// VXInfoTags: the document's tags as tokens of a token field, sorted by title; committed
// tokens become the document's tags (QyTagsTransformer), written only when the set of tags
// changed. Completion offers the library's live tags whose title begins with the typed
// text, ignoring case and diacritics. The panel grows with the tokens.

#ifndef QUILLDESK_INSPECTOR_PANELS_VX_INFO_TAGS_H_
#define QUILLDESK_INSPECTOR_PANELS_VX_INFO_TAGS_H_

#include "inspector/binding/document_observer.h"
#include "inspector/panels/vx_info_panel.h"
#include "uikit/vx_token_field.h"

namespace Ui {
class VXInfoTags;
}

namespace qd {

// Gives the panel the height max(41, content + 2) + 36 for its tokens; the stack re-packs.
class VXInfoTagsTokenField : public VXTokenField {
  Q_OBJECT

 public:
  static constexpr int kMinimumFieldHeight = 41;
  static constexpr int kPanelChrome = 36;

  explicit VXInfoTagsTokenField(QWidget* panelView = nullptr);
  // The panel height for a content height.
  static int panelHeight(int contentHeight);
  void updateHeight();
};

class VXInfoTags : public VXInfoPanel {
  Q_OBJECT

 public:
  explicit VXInfoTags(QObject* parent = nullptr);
  ~VXInfoTags() override;

  VXInfoTagsTokenField* tokenField() const;
  // The titles of the live tags of the current library that begin with prefix.
  static QStringList completions(const QString& prefix);

 protected:
  QWidget* loadView() override;
  void viewDidLoad() override;
  void documentDidChange() override;

 private:
  void showTags();
  void writeTags(const QStringList& titles);

  std::unique_ptr<Ui::VXInfoTags> ui_;
  DocumentObserver observer_{[this] { showTags(); }};
};

}  // namespace qd

#endif  // QUILLDESK_INSPECTOR_PANELS_VX_INFO_TAGS_H_
