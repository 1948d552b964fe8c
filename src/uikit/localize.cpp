/*
 * Translates the texts of widgets, menus and actions in place. localize(QObject*) picks a routine
 * by class; containers and menus lead back to further objects, so one call on a root covers the
 * tree below it as far as those routines descend. Each text goes through localize(QString), which
 * uses the current text as the lookup key and returns it unchanged when the table has no entry.
 * Because the result overwrites the key, a second run looks up the translated text, not the first
 * one.
 */
#include "uikit/localize.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QWidgetAction>

#include "uikit/string_table.h"

namespace qd {

std::optional<QString> localizedString(const QString& text) {
  // The marker is passed as the fallback, which separates a missing entry from one translated to
  // the same text.
  QString translation = mainStringTable().lookup(text, kNotFoundMarker);
  if (translation == kNotFoundMarker) return std::nullopt;
  return translation;
}

QString localize(const QString& text) {
  if (text.isEmpty()) return text;
  std::optional<QString> translation = localizedString(text);
  if (!translation) return text;
  // Three dots become one ellipsis character in translations alone; a text without an entry keeps
  // its dots.
  return translation->replace(QStringLiteral("..."), QStringLiteral("\u2026"));
}

namespace {

// Sets a text only when localisation changed it, so unchanged widgets see no change signals.
template <typename Setter>
void replaceText(const QString& current, Setter&& set) {
  const QString localized = localize(current);
  if (localized != current) set(localized);
}

void localizeToolTip(QWidget* widget) {
  replaceText(widget->toolTip(), [widget](const QString& text) { widget->setToolTip(text); });
}

void localizeChildren(QWidget* widget) {
  // Direct children are enough, as localize descends further itself; a recursive search would
  // visit deeper widgets more than once.
  for (QWidget* child : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) localize(child);
}

void localizeMenu(QMenu* menu);

void localizeMenuItem(QAction* item) {
  replaceText(item->text(), [item](const QString& text) { item->setText(text); });
  if (QMenu* submenu = item->menu()) localizeMenu(submenu);
}

void localizeMenu(QMenu* menu) {
  replaceText(menu->title(), [menu](const QString& text) { menu->setTitle(text); });
  for (QAction* item : menu->actions()) localizeMenuItem(item);
}

// An action's icon text and tool tip follow its text unless they were set themselves; only
// texts of their own are translated, the others follow the translated text.
bool hasOwnIconText(const QAction* action) {
  // A fresh action with the same text shows what Qt would derive, so a difference means the icon
  // text was set. One set to exactly the derived text counts as derived.
  QAction plain(action->text());
  return action->iconText() != plain.iconText();
}

bool hasOwnToolTip(const QAction* action) {
  QAction plain(action->text());
  // Qt's default tool tip falls back to the icon text when the text is empty, so the comparison
  // needs it too.
  plain.setIconText(action->iconText());
  return action->toolTip() != plain.toolTip();
}

void localizeToolbarItem(QToolBar* toolbar, QAction* item) {
  if (qobject_cast<QWidgetAction*>(item)) localize(toolbar->widgetForAction(item));
  // Both questions are settled before any text is replaced, so that they compare untranslated
  // texts with each other.
  const bool ownIconText = hasOwnIconText(item);
  const bool ownToolTip = hasOwnToolTip(item);
  if (ownIconText) replaceText(item->iconText(), [item](const QString& text) { item->setIconText(text); });
  replaceText(item->text(), [item](const QString& text) { item->setText(text); });
  if (ownToolTip) replaceText(item->toolTip(), [item](const QString& text) { item->setToolTip(text); });
}

QMenu* menuOfButton(QAbstractButton* button) {
  if (auto* push = qobject_cast<QPushButton*>(button)) return push->menu();
  if (auto* tool = qobject_cast<QToolButton*>(button)) return tool->menu();
  return nullptr;
}

// A tool button set to icon only but without an icon does not count, so its text is still
// translated.
bool showsIconOnly(const QAbstractButton* button) {
  const auto* tool = qobject_cast<const QToolButton*>(button);
  return tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull();
}

void localizeButton(QAbstractButton* button) {
  if (QMenu* menu = menuOfButton(button)) localizeMenu(menu);
  if (!showsIconOnly(button))
    replaceText(button->text(), [button](const QString& text) { button->setText(text); });
  localizeToolTip(button);
}

void localizePopUpButton(QComboBox* popUp) {
  for (int index = 0; index < popUp->count(); ++index) {
    replaceText(popUp->itemText(index),
                [popUp, index](const QString& text) { popUp->setItemText(index, text); });
  }
  localizeToolTip(popUp);
}

void localizeTable(QAbstractItemView* table) {
  // Under this policy Qt builds the context menu from the widget's own actions; under others they
  // are left alone.
  if (table->contextMenuPolicy() == Qt::ActionsContextMenu) {
    for (QAction* item : table->actions()) localizeMenuItem(item);
  }
  QAbstractItemModel* model = table->model();
  const bool hasColumnTitles = qobject_cast<QTableView*>(table) || qobject_cast<QTreeView*>(table);
  if (!model || !hasColumnTitles) return;
  for (int column = 0; column < model->columnCount(); ++column) {
    const QVariant title = model->headerData(column, Qt::Horizontal, Qt::DisplayRole);
    // Titles that are not strings are skipped, such as the section numbers Qt's models give by
    // default.
    if (title.typeId() != QMetaType::QString) continue;
    replaceText(title.toString(), [model, column](const QString& text) {
      model->setHeaderData(column, Qt::Horizontal, text, Qt::DisplayRole);
    });
  }
}

// The object name is tried as a key first, and its translation replaces whatever text the field
// holds. The current text is looked up when the name is empty or its lookup changes nothing.
template <typename Field>
void localizeFieldText(Field* field) {
  const QString identifier = field->objectName();
  if (!identifier.isEmpty()) {
    const QString byIdentifier = localize(identifier);
    if (byIdentifier != identifier) {
      field->setText(byIdentifier);
      return;
    }
  }
  replaceText(field->text(), [field](const QString& text) { field->setText(text); });
}

void localizeLineEdit(QLineEdit* field) {
  replaceText(field->placeholderText(), [field](const QString& text) { field->setPlaceholderText(text); });
  localizeToolTip(field);
  localizeFieldText(field);
}

void localizeLabel(QLabel* label) {
  localizeToolTip(label);
  localizeFieldText(label);
}

void localizeBox(QGroupBox* box) {
  replaceText(box->title(), [box](const QString& text) { box->setTitle(text); });
  localizeToolTip(box);
  // A group box and a plain view are the two kinds that pass on to their child widgets.
  localizeChildren(box);
}

void localizeToolbar(QToolBar* toolbar) {
  // Widgets in a toolbar are reached through their actions, not as children, so those without a
  // QWidgetAction are not localised themselves.
  for (QAction* item : toolbar->actions()) localizeToolbarItem(toolbar, item);
}

void localizeSegments(QTabBar* segments) {
  for (int index = 0; index < segments->count(); ++index) {
    replaceText(segments->tabText(index),
                [segments, index](const QString& text) { segments->setTabText(index, text); });
  }
}

void localizeView(QWidget* view) {
  localizeToolTip(view);
  localizeChildren(view);
}

}  // namespace

// The first matching class wins. QWidget must stay behind the other widget classes, since it
// matches them all and would handle just their tool tip and children. QAction is no widget, so its
// place at the end is harmless. Objects of other classes, and null, are left alone.
void localize(QObject* object) {
  if (!object) return;
  if (auto* menu = qobject_cast<QMenu*>(object)) return localizeMenu(menu);
  if (auto* button = qobject_cast<QAbstractButton*>(object)) return localizeButton(button);
  if (auto* popUp = qobject_cast<QComboBox*>(object)) return localizePopUpButton(popUp);
  if (auto* table = qobject_cast<QAbstractItemView*>(object)) return localizeTable(table);
  if (auto* field = qobject_cast<QLineEdit*>(object)) return localizeLineEdit(field);
  if (auto* label = qobject_cast<QLabel*>(object)) return localizeLabel(label);
  if (auto* box = qobject_cast<QGroupBox*>(object)) return localizeBox(box);
  if (auto* toolbar = qobject_cast<QToolBar*>(object)) return localizeToolbar(toolbar);
  if (auto* segments = qobject_cast<QTabBar*>(object)) return localizeSegments(segments);
  if (auto* view = qobject_cast<QWidget*>(object)) return localizeView(view);
  if (auto* item = qobject_cast<QAction*>(object)) return localizeMenuItem(item);
}

}  // namespace qd
