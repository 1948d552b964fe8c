// A layout that places its items in a row and wraps to the next row where the width ends, like
// words of a paragraph; rows align to the leading or the trailing edge. Main thread only.

#ifndef QUILLDESK_UIKIT_FLOW_LAYOUT_H_
#define QUILLDESK_UIKIT_FLOW_LAYOUT_H_

#include <QLayout>
#include <QList>

namespace qd {

class FlowLayout : public QLayout {
 public:
  explicit FlowLayout(QWidget* parent = nullptr, int spacing = 6, Qt::Alignment rowAlignment = Qt::AlignLeft);
  ~FlowLayout() override;

  void addItem(QLayoutItem* item) override;
  int count() const override { return int(items_.size()); }
  QLayoutItem* itemAt(int index) const override { return items_.value(index); }
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
  QSize minimumSize() const override;
  QSize sizeHint() const override { return minimumSize(); }
  void setGeometry(const QRect& rect) override;

 private:
  // The height the items take in rect; places them when place is set.
  int arrange(const QRect& rect, bool place) const;

  QList<QLayoutItem*> items_;
  int gap_;
  Qt::Alignment rowAlignment_;
};

}  // namespace qd

#endif  // QUILLDESK_UIKIT_FLOW_LAYOUT_H_
