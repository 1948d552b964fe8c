// The look the application panes share: sections as rows, a right-aligned label column and
// the section's controls one under the other beside it, a fixed content width; and the
// small grey description text under a group of controls.
//
// Main thread only.

#ifndef QUILLDESK_SETTINGS_APP_SETTINGS_FORM_H_
#define QUILLDESK_SETTINGS_APP_SETTINGS_FORM_H_

#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>

class QComboBox;
class QFormLayout;
class QLabel;
class QVBoxLayout;

namespace qd {

class QyDefaults;

inline constexpr int kSettingsContentWidth = 460;

// A form of kSettingsContentWidth on page.
QFormLayout* settingsForm(QWidget* page);
// Adds a section: label (a text or a control) on the leading side, the returned column beside it.
QVBoxLayout* addSection(QFormLayout* form, QWidget* label);
QLabel* descriptionLabel(const QString& text);

// Keeps a picker on the entry whose value the property holds (none when no entry has it,
// which leaves the stored value as it is), and writes only what the user picks.
void bindPicker(QComboBox* picker, QyDefaults* defaults, void (QyDefaults::*changed)(), std::function<QVariant()> read,
                std::function<void(const QVariant&)> write);

}  // namespace qd

#endif  // QUILLDESK_SETTINGS_APP_SETTINGS_FORM_H_
