// VXFilterButton: one pop-up button of the filter bar. Its menu lists the choices; the first
// item, "All", carries the button's base title and clears the filter, the others each carry a
// predicate over documents. The chosen predicate is the button's filter; the button shows the
// chosen title with " ▾" and is on while a filter is chosen. A choice posts
// NOTIFICATION_didChangeSearchString with the button as sender. The menu is built from its
// content only when it is shown or asked for, so that setting new content (every node switch
// does, for five buttons) costs no items nobody looks at. Main thread only.

#ifndef QUILLDESK_WINDOW_FILTER_VX_FILTER_BUTTON_H_
#define QUILLDESK_WINDOW_FILTER_VX_FILTER_BUTTON_H_

#include "platform/store/predicate.h"

#include <QMenu>
#include <QToolButton>

#include <functional>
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
  // The menu; built first from the content when that was set since the menu was last built.
  // The one way to the menu: showing it and every query go through here.
  QMenu* filterMenu();
  // The predicate an item carries; none for "All", separators and foreign actions.
  std::optional<Predicate> filterOfItem(const QAction* item) const;

  // The content of the menu: "All" showing `baseTitle`, a separator, then what `items` adds
  // through the calls below. Drops the menu built so far and chooses "All" (posting the change).
  void setMenuContent(const QString& baseTitle, std::function<void()> items);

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
  void choose(const std::optional<Predicate>& filter, const QString& shown);

  QString baseTitle_;
  std::function<void()> menuContent_;
  std::unique_ptr<QMenu> menu_;
  bool menuBuilt_ = false;  // from menuContent_, since it was set
  std::vector<Item> items_;
  std::optional<Predicate> filter_;
};

}  // namespace qd

#endif  // QUILLDESK_WINDOW_FILTER_VX_FILTER_BUTTON_H_
