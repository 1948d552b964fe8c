/*
 * Connects the selected node, the library and the five filter buttons. updateFilters() is the hub:
 * a new node or the view's Show event leads there, it decides which buttons are active, and the
 * show methods then give each button a function that fills its menu. Those functions run later,
 * when a button's menu is built, so they read clock, library and settings at that time. Choices
 * live in the buttons themselves, and predicate() collects them from the active ones on demand.
 */
#include "window/filter/vx_filter_view_controller.h"

#include "library/vx_ledra_library.h"
#include "model/settings_schema.h"
#include "platform/kit/dates.h"
#include "uikit/localize.h"
#include "window/filter/feature_filters.h"
#include "window/record_lists.h"
#include "window/sidebar/date_period_names.h"
#include "window/sidebar/date_range_predicates.h"

#include <QEvent>

namespace qd {
namespace {

// There is no upper end, so documents dated in the future pass as well.
Predicate onOrAfter(const QDateTime& start) {
  return Predicate::compare(QStringLiteral("date"), ComparisonOperator::GreaterOrEqual, Value(start));
}

}  // namespace

QWidget* VXFilterViewController::loadView() {
  auto* view = new VXFilterView;
  view->setObjectName(QStringLiteral("filterView"));
  const auto button = [view](const char* name) {
    auto* b = new VXFilterButton(view);
    b->setObjectName(QLatin1String(name));
    // updateLayout() adjusts only the width later, so the height set here lasts.
    b->resize(b->sizeHint());
    return b;
  };
  // The order of creation is the order on screen, since updateLayout() walks the view's children
  // as they were added.
  buttonPeriod_ = button("buttonPeriod");
  buttonCategory_ = button("buttonCategory");
  buttonContact_ = button("buttonContact");
  buttonTag_ = button("buttonTag");
  buttonAmount_ = button("buttonAmount");
  filterView_ = view;
  return view;
}

void VXFilterViewController::viewDidLoad() {
  allButtons_ = {buttonPeriod_, buttonAmount_, buttonContact_, buttonCategory_, buttonTag_};
  filterView_->installEventFilter(this);
}

bool VXFilterViewController::eventFilter(QObject* watched, QEvent* event) {
  // The Show event is only observed here; whether it goes on to the view is left to the base
  // class.
  if (watched == filterView_ && event->type() == QEvent::Show) updateFilters();
  return VXViewController::eventFilter(watched, event);
}

// Without a node the buttons and their choices stay as they are. The empty node is stored all the
// same, and the next updateFilters() treats it as a Plain one.
void VXFilterViewController::setRepresentedObject(const TreeObjectPtr& node) {
  node_ = node;
  if (node_) updateFilters();
}

// Hidden buttons are left out because only activeButtons_ is read. With "Today" and one category
// chosen the result is the AND of two predicates; with "Today" alone it is that predicate itself,
// without a wrapping AND.
std::optional<Predicate> VXFilterViewController::predicate() const {
  std::vector<Predicate> filters;
  for (VXFilterButton* button : activeButtons_)
    if (button->representedObject()) filters.push_back(*button->representedObject());
  if (filters.empty()) return std::nullopt;
  if (filters.size() == 1) return filters.front();
  return Predicate::andPredicate(std::move(filters));
}

void VXFilterViewController::updateFilters() {
  if (!view()) return;
  const TreeNodeKind kind = node_ ? node_->kind() : TreeNodeKind::Plain;
  activeButtons_.clear();
  const std::pair<VXFilterButton*, std::optional<TreeNodeKind>> shown[] = {
      {buttonPeriod_, TreeNodeKind::Journal},   {buttonCategory_, TreeNodeKind::Category},
      {buttonContact_, TreeNodeKind::Contact},  {buttonTag_, TreeNodeKind::Tag},
      {buttonAmount_, std::nullopt}};
  // The second value is the node kind for which a button is superfluous: a Category node hides the
  // category button, as all its documents share that category. The features button has no such
  // kind and stays active.
  for (const auto& [button, hiddenFor] : shown)
    if (!hiddenFor || !isKindOf(kind, *hiddenFor)) activeButtons_.insert(button);
  // Goes over all the buttons and not just the active ones, so that one hidden for the previous
  // node comes back.
  for (VXFilterButton* button : allButtons_) button->setHidden(!activeButtons_.count(button));
  // Each call resets one button and posts a change at once. A listener that reads predicate()
  // during the first four may still meet old choices in the buttons not yet reset; after the fifth
  // none is left.
  showPeriod();
  showCategory();
  showContact();
  showTag();
  showAmount();
  filterView_->updateLayout();
}

void VXFilterViewController::setMenuContent(VXFilterButton* button, const char* baseTitle,
                                            std::function<void()> items) {
  button->setMenuContent(localize(QLatin1String(baseTitle)), std::move(items));
}

void VXFilterViewController::showPeriod() {
  setMenuContent(buttonPeriod_, "Period", [this] {
    // Read when the menu is built and not when the content is set; the dates then stand until the
    // content is set again.
    const QDateTime now = Clock::now();
    const QDateTime today = dayStart(now);
    const QDateTime tomorrow = dateByAddingDays(today, 1);
    const QDateTime yesterday = dateByAddingDays(today, -1);
    const QString date = QStringLiteral("date");
    buttonPeriod_->addItemWithTitle(localize(QStringLiteral("Today")), dateRangePredicate(date, today, tomorrow));
    buttonPeriod_->addItemWithTitle(localize(QStringLiteral("Yesterday")), dateRangePredicate(date, yesterday, today));
    buttonPeriod_->addItemWithSeparator();
    // Counts back from now and then goes to the start of that day: at 15:00 on 31 March the range
    // begins with the start of 1 March.
    buttonPeriod_->addItemWithTitle(localize(QStringLiteral("30 days")), onOrAfter(dayStart(dateByAddingDays(now, -30))));
    buttonPeriod_->addItemWithTitle(localize(QStringLiteral("90 days")), onOrAfter(dayStart(dateByAddingDays(now, -90))));
    buttonPeriod_->addItemWithTitle(localize(QStringLiteral("12 months")),
                                    onOrAfter(dayStart(dateByAddingDays(now, 0, 0, -1))));
    // Four single months, then four quarters. From here on the entries take the payment date
    // setting into account, while those above compare the date alone.
    addTimeStepMenuItemsForButton(buttonPeriod_, now, 1);
    addTimeStepMenuItemsForButton(buttonPeriod_, now, 3);
    buttonPeriod_->addItemWithSeparator();
    // In 2024 this offers 2024, 2023 and 2022.
    for (int back = 0; back < 3; ++back) {
      const int year = yearOfCommonEra(now) - back;
      buttonPeriod_->addItemWithTitle(QString::number(year), predicateWithYear(year, paymentDateSignificant()));
    }
  });
}

void VXFilterViewController::addTimeStepMenuItemsForButton(VXFilterButton* button, const QDateTime& now,
                                                           int stepMonths) {
  button->addItemWithSeparator();
  const DatePeriodNames names = datePeriodNames();
  QDateTime date = now;
  // The date only has to fall inside the wanted period. From 15 May 2024, steps of 1 reach May,
  // April, March and February; steps of 3 land in May, February, November and August, one date in
  // each of four successive quarters.
  for (int i = 0; i < 4; ++i) {
    button->addItemWithTitle(titleForDate(names, date, stepMonths),
                             predicateForDate(date, stepMonths, paymentDateSignificant()));
    date = dateByAddingDays(date, 0, -stepMonths);
  }
}

// The content function outlives this call, so it holds its own copies of the entity name and of
// filterOf. The library is looked up when it runs; without one the menu ends after "All" and the
// separator.
void VXFilterViewController::showRecords(VXFilterButton* button, const char* baseTitle, const QString& entityName,
                                         const std::function<Predicate(const QString& uid)>& filterOf) {
  setMenuContent(button, baseTitle, [this, button, entityName, filterOf] {
    const std::shared_ptr<VXLedraLibrary> library = this->library();
    if (!library || !library->moc()) return;
    // An untitled record gets no item: addItemWithTitle skips empty titles.
    for (const BaseSchemaPtr& record : pickerRecords(*library->moc(), entityName))
      button->addItemWithTitle(record->title(), filterOf(record->uid()));
  });
}

void VXFilterViewController::showCategory() {
  showRecords(buttonCategory_, "Category", QStringLiteral("CategorySchema"), [](const QString& uid) {
    return Predicate::compare(QStringLiteral("category"), ComparisonOperator::Equal, Value(uid));
  });
}

void VXFilterViewController::showContact() {
  showRecords(buttonContact_, "Contact", QStringLiteral("ContactSchema"), [](const QString& uid) {
    return Predicate::compare(QStringLiteral("contact"), ComparisonOperator::Equal, Value(uid));
  });
}

void VXFilterViewController::showTag() {
  // The operands are the other way round than for category and contact: a document can have
  // several tags, so the chosen uid is looked for in the document's list.
  showRecords(buttonTag_, "Tag", QStringLiteral("TagSchema"), [](const QString& uid) {
    return Predicate::comparison(Expression::constant(Value(uid)), ComparisonOperator::In,
                                 Expression::keyPath(QStringLiteral("qyTagsUIDList")));
  });
}

// The button named for the amount offers the feature table; an entry without a title becomes a
// separator.
void VXFilterViewController::showAmount() {
  setMenuContent(buttonAmount_, "Features", [this] {
    for (const FeatureFilter& feature : featureFilters()) {
      if (!feature.title) buttonAmount_->addItemWithSeparator();
      else buttonAmount_->addItemWithTitle(localize(QLatin1String(feature.title)), Predicate::format(feature.format));
    }
  });
}

// False as well while there is no library or it has no settings.
bool VXFilterViewController::paymentDateSignificant() const {
  const std::shared_ptr<VXLedraLibrary> library = this->library();
  const std::shared_ptr<SettingsSchema> settings = library ? library->settingsSynced() : nullptr;
  return settings && settings->flag(QStringLiteral("sPaymentDateSignificant"));
}

}  // namespace qd
