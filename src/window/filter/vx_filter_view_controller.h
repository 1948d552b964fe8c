// VXFilterViewController: the filter bar above the document list. Five buttons narrow the list
// by period, category, contact, tag and document features; the bar's predicate is the AND of
// the chosen filters of the buttons the selected sidebar node shows. A node change (and every
// appearance) hides the button the node itself stands for, gives every button its menu's
// content (read from the library's records and the clock when the menu is shown or queried)
// and resets all five buttons to "All", each reset posting the change.
// Choices are not stored. Main thread only.

#ifndef QUILLDESK_WINDOW_FILTER_VX_FILTER_VIEW_CONTROLLER_H_
#define QUILLDESK_WINDOW_FILTER_VX_FILTER_VIEW_CONTROLLER_H_

#include "uikit/vx_view_controller.h"
#include "window/filter/vx_filter_button.h"
#include "window/filter/vx_filter_view.h"
#include "window/sidebar/tree_object.h"

#include <QDateTime>
#include <QPointer>

#include <functional>
#include <optional>
#include <set>

namespace qd {

class VXFilterViewController : public VXViewController {
  Q_OBJECT

 public:
  using VXViewController::VXViewController;

  VXFilterView* filterView() { return view() ? filterView_ : nullptr; }
  VXFilterButton* buttonPeriod() { return view() ? buttonPeriod_ : nullptr; }
  VXFilterButton* buttonCategory() { return view() ? buttonCategory_ : nullptr; }
  VXFilterButton* buttonContact() { return view() ? buttonContact_ : nullptr; }
  VXFilterButton* buttonTag() { return view() ? buttonTag_ : nullptr; }
  VXFilterButton* buttonAmount() { return view() ? buttonAmount_ : nullptr; }

  const TreeObjectPtr& representedNode() const { return node_; }
  // The selected sidebar node; a node (not none) updates the filters.
  void setRepresentedObject(const TreeObjectPtr& node);

  // The AND of the filters of the shown buttons that have one chosen; none without any.
  std::optional<Predicate> predicate() const;

  void updateFilters();
  void showPeriod();
  void showCategory();
  void showContact();
  void showTag();
  void showAmount();
  // A separator and four items of `stepMonths` months each, from the one holding `now` back.
  void addTimeStepMenuItemsForButton(VXFilterButton* button, const QDateTime& now, int stepMonths);

 protected:
  QWidget* loadView() override;
  void viewDidLoad() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The "All" item showing the localised `baseTitle`, a separator, then what `items` adds;
  // "All" is chosen now, the menu built when it is needed.
  static void setMenuContent(VXFilterButton* button, const char* baseTitle, std::function<void()> items);
  void showRecords(VXFilterButton* button, const char* baseTitle, const QString& entityName,
                   const std::function<Predicate(const QString& uid)>& filterOf);
  bool paymentDateSignificant() const;

  QPointer<VXFilterView> filterView_;
  QPointer<VXFilterButton> buttonPeriod_;
  QPointer<VXFilterButton> buttonCategory_;
  QPointer<VXFilterButton> buttonContact_;
  QPointer<VXFilterButton> buttonTag_;
  QPointer<VXFilterButton> buttonAmount_;
  std::set<VXFilterButton*> allButtons_;
  std::set<VXFilterButton*> activeButtons_;
  TreeObjectPtr node_;
};

}  // namespace qd

#endif  // QUILLDESK_WINDOW_FILTER_VX_FILTER_VIEW_CONTROLLER_H_
