// VXFilterButton: one pop-up button of the filter bar. Its menu lists the choices; the first
// item, "All", carries the button's base title and clears the filter, the others each carry a
// predicate over documents. The chosen predicate is the button's filter; the button shows the
// chosen title with " ▾" and is on while a filter is chosen. A choice posts
// NOTIFICATION_didChangeSearchString with the button as sender. Main thread only.

#ifndef QUILLDESK_WINDOW_FILTER_VX_FILTER_BUTTON_H_
#define QUILLDESK_WINDOW_FILTER_VX_FILTER_BUTTON_H_

#include "platform/store/predicate.h"

#include <QMenu>
#include <QToolButton>

#include <memory>
#include <optional>
#include <vector>

namespace qd {

class VXFilterButton : public QToolButton {
  Q_OBJECT

 public:
  // The distance between the button's lower edge and its menu.
  static constexpr int kMenuGap = 6;

  explicit VXFilterButton(QWidget* parent = nullptr);
  ~VXFilterButton() override;

  // The chosen filter; none while "All" is chosen.
  const std::optional<Predicate>& representedObject() const { return filter_; }
  QMenu* filterMenu() const { return menu_.get(); }
  // The predicate an item carries; none for "All", separators and foreign actions.
  std::optional<Predicate> filterOfItem(const QAction* item) const;

  // A new, empty menu.
  void clearMenu();
  // Nothing for an empty title. With a filter the item shows the title; without one it is
  // the "All" item: it shows the localised "All" and carries the title as the base title.
  void addItemWithTitle(const QString& title, const std::optional<Predicate>& filter);
  void addItemWithSeparator();

 public Q_SLOTS:
  // The action of the menu's items: chooses the item's filter (or none for "All"), shows its
  // title, asks the filter view to lay out again and posts the change. Ignores anything that
  // is not an item of the menu.
  void doSetValue(QObject* sender);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  struct Item {
    QAction* action;
    std::optional<Predicate> filter;
    QString baseTitle;  // the "All" item's
  };
  std::unique_ptr<QMenu> menu_;
  std::vector<Item> items_;
  std::optional<Predicate> filter_;
};

}  // namespace qd

#endif  // QUILLDESK_WINDOW_FILTER_VX_FILTER_BUTTON_H_
