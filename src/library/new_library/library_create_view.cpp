#include "library/new_library/library_create_view.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "foundation/tax_rate.h"
#include "library/currency_codes.h"
#include "library/new_library/flow_layout.h"
#include "library/new_library/state_create.h"
#include "uikit/localize.h"
#include "uikit/tax_rate_capsule.h"

namespace qd {

namespace {

QWidget* capsule(QWidget* parent) {
  auto* frame = new QFrame(parent);
  frame->setObjectName(QStringLiteral("taxRateCapsule"));
  frame->setStyleSheet(taxRateCapsuleStyleSheet(frame->objectName()) +
                       QStringLiteral("QToolButton, QLineEdit { border: none; background: transparent; }"));
  auto* layout = new QHBoxLayout(frame);
  layout->setContentsMargins(8, 3, 8, 3);
  layout->setSpacing(4);
  return frame;
}

QToolButton* plainButton(const QString& symbol, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setText(symbol);
  button->setAutoRaise(true);
  return button;
}

}  // namespace

QyLibraryCreateView::QyLibraryCreateView(StateCreate* state, QWidget* parent)
    : QGroupBox(localize(QStringLiteral("Create a new library")), parent), state_(state) {
  auto* form = new QFormLayout(this);
  currencyLabel_ = new QLabel(this);
  currencyPicker_ = new QComboBox(this);
  currencyPicker_->addItems(allCurrencyCodes());
  form->addRow(currencyLabel_, currencyPicker_);

  ratesArea_ = new QWidget(this);
  ratesLayout_ = new FlowLayout(ratesArea_, 6, Qt::AlignRight);
  inputCapsule_ = capsule(ratesArea_);
  newTaxRate_ = new QLineEdit(inputCapsule_);
  newTaxRate_->setPlaceholderText(localize(QStringLiteral("Add new tax rate")));
  newTaxRate_->setObjectName(QStringLiteral("newTaxRate"));
  QToolButton* add = plainButton(QStringLiteral("+"), inputCapsule_);
  add->setObjectName(QStringLiteral("addTaxRate"));
  inputCapsule_->layout()->addWidget(newTaxRate_);
  inputCapsule_->layout()->addWidget(add);
  form->addRow(localize(QStringLiteral("Tax Rates")), ratesArea_);

  connect(currencyPicker_, &QComboBox::currentTextChanged, state_, &StateCreate::setCurrency);
  connect(state_, &StateCreate::currencyChanged, this, &QyLibraryCreateView::showCurrency);
  connect(state_, &StateCreate::taxRatesChanged, this, &QyLibraryCreateView::showTaxRates);
  connect(add, &QToolButton::clicked, this, &QyLibraryCreateView::addTypedTaxRate);
  connect(newTaxRate_, &QLineEdit::returnPressed, this, &QyLibraryCreateView::addTypedTaxRate);
  showCurrency();
  showTaxRates();
}

void QyLibraryCreateView::addTypedTaxRate() {
  if (state_->addTaxRate(newTaxRate_->text())) newTaxRate_->clear();
}

void QyLibraryCreateView::showCurrency() {
  currencyLabel_->setText(localize(QStringLiteral("Currency ")) + state_->currency());
  if (currencyPicker_->currentText() != state_->currency())
    currencyPicker_->setCurrentText(state_->currency());
}

void QyLibraryCreateView::showTaxRates() {
  while (QLayoutItem* item = ratesLayout_->takeAt(0)) {
    if (item->widget() != inputCapsule_) delete item->widget();
    delete item;
  }
  for (const TaxRate& rate : state_->taxRatesByRate()) {
    const QString key = qyKeyForTaxRate(rate.rate);
    QWidget* shown = capsule(ratesArea_);
    auto* text = new QLabel(formatTaxRate(rate.rate) + QStringLiteral("\u2009%"), shown);
    QToolButton* remove = plainButton(QStringLiteral("\u2715"), shown);
    remove->setObjectName(QStringLiteral("remove ") + key);
    shown->layout()->addWidget(text);
    shown->layout()->addWidget(remove);
    connect(remove, &QToolButton::clicked, this, [this, key] {
      // The capsule goes with the redraw; let this click finish first.
      QMetaObject::invokeMethod(
          this, [this, key] { state_->removeTaxRate(key); }, Qt::QueuedConnection);
    });
    ratesLayout_->addWidget(shown);
  }
  ratesLayout_->addWidget(inputCapsule_);
}

QStringList QyLibraryCreateView::capsuleTexts() const {
  QStringList texts;
  for (int i = 0; i < ratesLayout_->count(); ++i) {
    QWidget* widget = ratesLayout_->itemAt(i)->widget();
    if (widget == inputCapsule_) continue;
    if (auto* label = widget->findChild<QLabel*>()) texts << label->text();
  }
  return texts;
}

QToolButton* QyLibraryCreateView::removeButton(const QString& key) const {
  return ratesArea_->findChild<QToolButton*>(QStringLiteral("remove ") + key);
}

}  // namespace qd
