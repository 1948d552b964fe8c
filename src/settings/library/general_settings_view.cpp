/*
 * Gathers the currency and tax rate panes with controls for the payment date, the journal period
 * and the start of the financial year. showSettings brings the record's values into this pane's
 * own controls, and each control's handler writes one value back if a record is available. The
 * period buttons rest on journal_ and journalOptions() running in parallel: the same index means
 * the same period in both. numberPicker and showNumber are a pair that other panes can use too.
 */
#include "settings/library/general_settings_view.h"

#include "settings/library/currency_settings_view.h"
#include "settings/library/tax_rates_settings_view.h"
#include "uikit/localize.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace qd {

namespace {

const QString kPaymentDateKey = QStringLiteral("sPaymentDateSignificant");

}  // namespace

// The entry for a number sits at index number - first, which showNumber and the handlers adding 1
// to the index rely on. If last is below first, the picker stays empty.
QComboBox* numberPicker(int first, int last, QWidget* parent) {
  auto* picker = new QComboBox(parent);
  for (int number = first; number <= last; ++number) picker->addItem(QString::number(number), number);
  return picker;
}

// first must be the one the picker was made with. In the day picker, 31 gives index 30 and is
// selected, while 0 gives -1 and 32 gives index 31, past the end, so both clear the selection.
void showNumber(QComboBox* picker, int first, int value) {
  const int index = value - first;
  picker->setCurrentIndex(index >= 0 && index < picker->count() ? index : -1);
}

// The list is built on the first call and kept, so the reference stays valid. Its order is the
// order of the buttons.
const QList<std::pair<int, QString>>& GeneralSettingsView::journalOptions() {
  static const QList<std::pair<int, QString>> options = {{1, QStringLiteral("Month")},
                                                         {3, QStringLiteral("Quarter")},
                                                         {4, QStringLiteral("Trimester")},
                                                         {6, QStringLiteral("Semester")}};
  return options;
}

GeneralSettingsView::GeneralSettingsView(const std::shared_ptr<VXLedraLibrary>& library, QWidget* parent)
    : LibrarySettingsPane(library, parent),
      currency_(new CurrencySettingsView(library, this)),
      taxRates_(new TaxRatesSettingsView(library, this)),
      paymentDate_(new QCheckBox(localize(QStringLiteral("s.paymentDateSignificant")), this)),
      day_(numberPicker(1, 31, this)),
      month_(numberPicker(1, 12, this)) {
  auto* layout = new QFormLayout(this);
  layout->setRowWrapPolicy(QFormLayout::WrapLongRows);
  layout->addRow(currency_);
  layout->addRow(taxRates_);
  paymentDate_->setObjectName(QStringLiteral("paymentDateSignificant"));
  layout->addRow(paymentDate_);

  auto* segments = new QHBoxLayout;
  segments->setSpacing(0);
  for (const auto& [months, key] : journalOptions()) {
    auto* button = new QPushButton(localize(key), this);
    button->setObjectName(QStringLiteral("journal ") + QString::number(months));
    button->setCheckable(true);
    segments->addWidget(button);
    journal_.append(button);
    // The initialised capture copies the number into the handler; a structured binding cannot be
    // captured by its plain name in C++17.
    connect(button, &QPushButton::clicked, this, [this, months = months] {
      if (const std::shared_ptr<SettingsSchema> record = settings()) record->setQyJournal(months);
      showJournal(months);  // a click on the checked button must not leave it unchecked
    });
  }
  segments->addStretch();
  layout->addRow(localize(QStringLiteral("s.journalLabel")), segments);

  auto* year = new QHBoxLayout;
  day_->setObjectName(QStringLiteral("financialYearDay"));
  month_->setObjectName(QStringLiteral("financialYearMonth"));
  year->addWidget(new QLabel(localize(QStringLiteral("s.financialYearDay")), this));
  year->addWidget(day_);
  year->addWidget(new QLabel(localize(QStringLiteral("s.financialYearMonth")), this));
  year->addWidget(month_);
  year->addStretch();
  layout->addRow(localize(QStringLiteral("s.financialYearLabel")), year);

  // clicked reports the user's action only. toggled would also fire for the setChecked in
  // showSettings and write the value just read back into the record.
  connect(paymentDate_, &QCheckBox::clicked, this, [this](bool on) {
    if (const std::shared_ptr<SettingsSchema> record = settings()) record->setValue(kPaymentDateKey, on);
  });
  connect(day_, &QComboBox::activated, this, [this](int index) {
    // Index 0 stands for day 1, so choosing the fifteenth entry, index 14, stores 15. The month
    // below works the same way.
    if (const std::shared_ptr<SettingsSchema> record = settings()) record->setQyFinancialYearDay(index + 1);
  });
  connect(month_, &QComboBox::activated, this, [this](int index) {
    if (const std::shared_ptr<SettingsSchema> record = settings()) record->setQyFinancialYearMonth(index + 1);
  });
  // Comes after the loop above because showSettings reaches the buttons through journal_, which is
  // empty until then.
  followSettings();
}

// journalButton(3) finds its match at index 1 and returns the second button; 2 matches no option
// and gives nullptr.
QAbstractButton* GeneralSettingsView::journalButton(int months) const {
  for (int i = 0; i < journal_.size(); ++i) {
    if (journalOptions()[i].first == months) return journal_[i];
  }
  return nullptr;
}

void GeneralSettingsView::showSettings(const SettingsSchema& settings) {
  paymentDate_->setChecked(settings.flag(kPaymentDateKey));
  showJournal(settings.qyJournal());
  showNumber(day_, 1, settings.qyFinancialYearDay());
  showNumber(month_, 1, settings.qyFinancialYearMonth());
}

void GeneralSettingsView::showJournal(int months) {
  // Every button is set, not just the matching one, since nothing else unchecks the previous
  // choice. For 6 the last button ends up checked and the other three unchecked.
  for (int i = 0; i < journal_.size(); ++i) journal_[i]->setChecked(journalOptions()[i].first == months);
}

}  // namespace qd
