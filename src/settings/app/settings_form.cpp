/*
 * Supplies the layout pieces of the settings panes and the link between a combo box and a stored
 * value. A pane calls settingsForm once, passes the form to addSection for each section and fills
 * the column it gets back. bindPicker then connects a finished picker.
 */
#include "settings/app/settings_form.h"

#include "settings/qy_defaults.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace qd {


QFormLayout* settingsForm(QWidget* page) {
  page->setFixedWidth(kSettingsContentWidth);
  auto* form = new QFormLayout(page);
  form->setLabelAlignment(Qt::AlignRight | Qt::AlignTop);
  form->setFormAlignment(Qt::AlignLeft | Qt::AlignTop);
  form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  form->setVerticalSpacing(18);
  return form;
}

QVBoxLayout* addSection(QFormLayout* form, QWidget* label) {
  auto* column = new QVBoxLayout;
  column->setSpacing(4);
  // The form takes over both the label and the column, so callers delete neither.
  form->addRow(label, column);
  return column;
}

QLabel* descriptionLabel(const QString& text) {
  auto* label = new QLabel(text);
  label->setWordWrap(true);
  QFont font = label->font();
  font.setPointSize(11);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
  label->setPalette(palette);
  return label;
}

// The entries must be in place before this call, because the closing refresh searches them.
void bindPicker(QComboBox* picker, QyDefaults* defaults, void (QyDefaults::*changed)(),
                std::function<QVariant()> read, std::function<void(const QVariant&)> write) {
  // activated fires for a user's choice but not for setCurrentIndex, so refresh never writes a
  // value back.
  QObject::connect(picker, &QComboBox::activated, picker,
                   [picker, write](int index) { write(picker->itemData(index)); });
  auto refresh = [picker, read] { picker->setCurrentIndex(picker->findData(read())); };
  QObject::connect(defaults, changed, picker, refresh);
  refresh();
}

}  // namespace qd
