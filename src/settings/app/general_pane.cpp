/*
 * Builds two form sections, reminders and updates, whose controls work on one QyDefaults object
 * that the pane owns. Check boxes are tied to it by property name through bindProperty; the two
 * combo boxes go through bindPicker, with getters and setters that exchange the number stored as
 * item data. The enabled state of the reminder row listens to the same object. The update button
 * calls back into whoever made the pane, and the help link is opened by its label.
 */
#include "settings/app/general_pane.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/kit/user_defaults.h"
#include "settings/app/settings_form.h"
#include "settings/property_binding.h"
#include "settings/qy_defaults.h"
#include "uikit/localize.h"

namespace qd {

namespace {

// The number is stored as item data and is what bindPicker searches for and writes. Entries may
// therefore be reordered or reworded, but a number already in someone's defaults must keep its
// meaning.
QComboBox* picker(const char* name, std::initializer_list<std::pair<const char*, int>> entries) {
  auto* box = new QComboBox;
  box->setObjectName(QString::fromLatin1(name));
  for (const auto& [key, value] : entries) box->addItem(localize(QString::fromLatin1(key)), value);
  return box;
}

}  // namespace

// Path and query replace those in the default, so a host ending in "/docs?x=1" still leads to
// "/help?ref=app". The default needs its scheme: a bare host name parses as a path, which setPath
// then overwrites.
QUrl generalHelpPage() {
  QUrl page(UserDefaults::standard().stringValue(QStringLiteral("HelpHost"), QStringLiteral("https://quilldesk.org")));
  page.setPath(QStringLiteral("/help"));
  page.setQuery(QStringLiteral("ref=app"));
  return page;
}

GeneralPane::GeneralPane(std::function<void()> checkForUpdates, QWidget* parent)
    : QWidget(parent), defaults_(new QyDefaults(this)) {
  QFormLayout* form = settingsForm(this);

  auto* reminder = new QCheckBox(localize(QStringLiteral("g.reminder")));
  reminder->setObjectName(QStringLiteral("reminderActive"));
  bindProperty(reminder, defaults_, "reminderActive");
  // The check box itself takes the place of the section's label, so it stays usable while the row
  // beside it is disabled.
  QVBoxLayout* reminders = addSection(form, reminder);
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("reminderRow"));
  auto* rowLayout = new QHBoxLayout(row);
  rowLayout->setContentsMargins(0, 6, 0, 6);
  QComboBox* endOf = picker("reminderEndOf", {{"g.reminder.begin", 0}, {"g.reminder.end", 1}});
  QComboBox* period =
      picker("reminderPeriod", {{"g.reminder.week", 0}, {"g.reminder.month", 1}, {"g.reminder.quarter", 2}});
  bindPicker(endOf, defaults_, &QyDefaults::reminderEndOfChanged, [this] { return QVariant(defaults_->reminderEndOf()); },
             [this](const QVariant& value) { defaults_->setReminderEndOf(value.toInt()); });
  bindPicker(period, defaults_, &QyDefaults::reminderPeriodChanged,
             [this] { return QVariant(defaults_->reminderPeriod()); },
             [this](const QVariant& value) { defaults_->setReminderPeriod(value.toInt()); });
  rowLayout->addWidget(endOf);
  rowLayout->addWidget(new QLabel(localize(QStringLiteral("g.reminder.of"))));
  rowLayout->addWidget(period);
  rowLayout->addStretch();
  reminders->addWidget(row);
  reminders->addWidget(descriptionLabel(localize(QStringLiteral("g.reminder.description"))));
  // The row follows the stored value, also when another pane or process changes it.
  auto enableRow = [this, row] { row->setEnabled(defaults_->reminderActive()); };
  // The signal reports later changes only, so the call below sets the first state. With row as the
  // context object, the connection ends when row is destroyed.
  connect(defaults_, &QyDefaults::reminderActiveChanged, row, enableRow);
  enableRow();

  QVBoxLayout* updates = addSection(form, new QLabel(localize(QStringLiteral("g.updates"))));
  auto* check = new QPushButton(localize(QStringLiteral("g.updates.check")));
  check->setObjectName(QStringLiteral("checkForUpdates"));
  connect(check, &QPushButton::clicked, this, [checkForUpdates] {
    // Calling an empty std::function throws, so a pane made without a callback ignores the click.
    if (checkForUpdates) checkForUpdates();
  });
  auto* beta = new QCheckBox(localize(QStringLiteral("g.updates.beta")));
  beta->setObjectName(QStringLiteral("beta"));
  bindProperty(beta, defaults_, "beta");
  // The address comes from a user default and lands inside an HTML attribute, so it is
  // percent-encoded and then HTML-escaped; a quote or "&" would otherwise alter the markup. Both
  // values go in through one arg() call, because with chained calls a percent escape in the
  // address could be taken for a place marker.
  auto* website = new QLabel(QStringLiteral("<a href=\"%1\">%2</a>")
                                 .arg(generalHelpPage().toString(QUrl::FullyEncoded).toHtmlEscaped(),
                                      localize(QStringLiteral("g.updates.website")).toHtmlEscaped()));
  website->setObjectName(QStringLiteral("helpLink"));
  website->setOpenExternalLinks(true);
  website->setTextFormat(Qt::RichText);
  auto* checkRow = new QHBoxLayout;
  checkRow->addWidget(check);
  checkRow->addStretch();
  updates->addLayout(checkRow);
  updates->addWidget(beta);
  updates->addWidget(descriptionLabel(localize(QStringLiteral("g.updates.description"))));
  updates->addWidget(website);
}

}  // namespace qd
