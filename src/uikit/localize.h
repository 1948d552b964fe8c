// Localisation of interface texts: English texts are keys into the main string table.
//
// localize(text) translates one text. localize(object) translates the texts of one interface
// object and hands the work on to what it contains, so localising the top widget of a form
// localises the whole form. Each kind of object knows which of its texts to replace; the most
// specific kind decides (a button does only what buttons do, although it is a widget):
//
//   QWidget            tool tip; then every child widget
//   QAbstractButton    its menu; its text, unless it shows its icon only; tool tip; no children
//   QComboBox          (a pop-up button) the text of every item; tool tip; no children
//   QAbstractItemView  the actions of its context menu; the title of every column; nothing else
//   QLabel, QLineEdit  (text fields) placeholder; tool tip; the text by the identifier rule;
//                      no children
//   QGroupBox          title; tool tip; then every child widget
//   QToolBar           every item: its widget, label (icon text), palette label (text), tool tip
//   QTabBar            (a segmented control) the label of every tab that has one
//   QMenu              title; then every item: its text, then its submenu
//   QAction            as a menu item
//
// The identifier rule: a field whose identifier (its object name) has a translation shows that
// translation, whatever text the form gave it; otherwise its own text is translated.
//
// Texts are replaced in place and the English key is not remembered: localising twice looks the
// translations up again, which leaves them as they are unless a translation is itself a key.
// Main thread only.

#ifndef QUILLDESK_UIKIT_LOCALIZE_H_
#define QUILLDESK_UIKIT_LOCALIZE_H_

#include <QString>
#include <optional>

class QObject;

namespace qd {

// The default value handed to the table lookup; getting it back means the key has no entry.
inline const QString kNotFoundMarker = QStringLiteral("__VX_NOT_FOUND__");

// The translation of text in the main string table; nothing when the table has no entry.
std::optional<QString> localizedString(const QString& text);

// The empty text stays empty. A text with a translation gives the translation with every "..."
// replaced by the one-character ellipsis "…"; a text without one comes back unchanged.
QString localize(const QString& text);

// Localises a widget or an action as the table above says; nullptr is ignored.
void localize(QObject* object);

}  // namespace qd

#endif  // QUILLDESK_UIKIT_LOCALIZE_H_
