// VXInfoInOutDoc: the first panel of the stack. Three exclusive buttons say what the shown
// document is: a debit, a credit, or a plain document that is no booking (one with a document
// type, which wins over the credit flag). Choosing one writes the credit flag or the document
// type, which changes the panels the inspector shows; the panel saves nothing itself. The
// buttons follow changes of the document made anywhere. The control is 30 points narrower
// than the panel, each button a third of that, rounded down.

#ifndef QUILLDESK_INSPECTOR_PANELS_VX_INFO_IN_OUT_DOC_H_
#define QUILLDESK_INSPECTOR_PANELS_VX_INFO_IN_OUT_DOC_H_

#include "inspector/binding/document_observer.h"
#include "inspector/panels/vx_info_panel.h"

#include <QButtonGroup>
#include <QToolButton>
#include <QWidget>

#include <array>

class QLabel;

namespace Ui {
class VXInfoInOutDoc;
}

namespace qd {

// The three-segment control: exclusive checkable buttons side by side.
class VXInfoInOutDocSegmented : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSegments = 3;
  explicit VXInfoInOutDocSegmented(QWidget* parent = nullptr);

  QToolButton* segment(int index) const { return buttons_[size_t(index)]; }
  int selectedSegment() const { return group_.checkedId(); }
  void setSelectedSegment(int index);

 Q_SIGNALS:
  // The user chose a segment.
  void segmentChosen(int index);

 private:
  std::array<QToolButton*, kSegments> buttons_{};
  QButtonGroup group_;
};

class VXInfoInOutDoc : public VXInfoPanel {
  Q_OBJECT

 public:
  explicit VXInfoInOutDoc(QObject* parent = nullptr);
  ~VXInfoInOutDoc() override;

  // 2 for a plain document, else 1 for a credit, else 0.
  int segmentValue() const;
  // 0 or 1 writes the credit flag (and clears the document type), 2 and above the document type.
  void setSegmentValue(int value);
  QString segmentTitle() const;
  VXInfoInOutDocSegmented* segmented() const;
  QLabel* titleLabel() const;

 protected:
  QWidget* loadView() override;
  void viewDidLoad() override;
  void documentDidChange() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refresh();
  void layoutControl();

  std::unique_ptr<Ui::VXInfoInOutDoc> ui_;
  DocumentObserver observer_{[this] { refresh(); }};
};

}  // namespace qd

#endif  // QUILLDESK_INSPECTOR_PANELS_VX_INFO_IN_OUT_DOC_H_
