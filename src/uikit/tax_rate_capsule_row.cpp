/*
 * Shows tax rates as a flowing row of capsules, with a capsule for entering a new rate at the end.
 * The row changes no rates itself: it emits addRequested or removeRequested, and the owner answers
 * by calling setRates with the new list. That call rebuilds the rate capsules but keeps the input
 * capsule, which is made once in the constructor. The editable state is remembered so that rebuilt
 * capsules follow it.
 */
#include "uikit/tax_rate_capsule_row.h"

#include "uikit/flow_layout.h"
#include "uikit/localize.h"
#include "uikit/tax_rate_capsule.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>

namespace qd {

namespace {

QWidget* capsule(QWidget* parent) {
  auto* frame = new QFrame(parent);
  frame->setObjectName(QStringLiteral("taxRateCapsule"));
  // The colour rule matches by object name, so it fills the frame and not the controls in it; the
  // second rule removes their own borders and backgrounds.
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

TaxRateCapsuleRow::TaxRateCapsuleRow(QWidget* parent) : QWidget(parent) {
  layout_ = new FlowLayout(this, 6, Qt::AlignRight);
  inputCapsule_ = capsule(this);
  newTaxRate_ = new QLineEdit(inputCapsule_);
  newTaxRate_->setPlaceholderText(localize(QStringLiteral("Add new tax rate")));
  newTaxRate_->setObjectName(QStringLiteral("newTaxRate"));
  add_ = plainButton(QStringLiteral("+"), inputCapsule_);
  add_->setObjectName(QStringLiteral("addTaxRate"));
  inputCapsule_->layout()->addWidget(newTaxRate_);
  inputCapsule_->layout()->addWidget(add_);
  layout_->addWidget(inputCapsule_);
  // The text goes out exactly as typed, even when empty, and stays in the field; checking it is
  // left to the receiver. Return does the same below.
  connect(add_, &QToolButton::clicked, this, [this] { Q_EMIT addRequested(newTaxRate_->text()); });
  connect(newTaxRate_, &QLineEdit::returnPressed, this, [this] { Q_EMIT addRequested(newTaxRate_->text()); });
}

void TaxRateCapsuleRow::setRates(const std::vector<std::pair<QString, TaxRate>>& rates) {
  // Taking an item out of the layout leaves its widget alive, so rate capsules are deleted
  // explicitly. The input capsule is spared, which preserves its connections and any text being
  // typed.
  while (QLayoutItem* item = layout_->takeAt(0)) {
    if (item->widget() != inputCapsule_) delete item->widget();
    delete item;
  }
  std::vector<std::pair<QString, TaxRate>> sorted = rates;
  // Ascending by rate, and stable, so equal rates keep the caller's order: 19, 7, 7 becomes 7, 7,
  // 19.
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.second.rate < b.second.rate; });
  for (const auto& [key, rate] : sorted) {
    QWidget* shown = capsule(this);
    auto* text = new QLabel(formatTaxRate(rate.rate) + QStringLiteral("\u2009%"), shown);
    QToolButton* remove = plainButton(QStringLiteral("\u2715"), shown);
    // The key in the object name is what removeButton searches for, so both must build the name
    // alike.
    remove->setObjectName(QStringLiteral("remove ") + key);
    remove->setEnabled(editable_);
    shown->layout()->addWidget(text);
    shown->layout()->addWidget(remove);
    // The key is copied into the handler because the loop variable refers into the local list,
    // which is gone by the time of a click.
    connect(remove, &QToolButton::clicked, this, [this, key = key] {
      // The capsule goes with the redraw; let this click finish first.
      QMetaObject::invokeMethod(this, [this, key] { Q_EMIT removeRequested(key); }, Qt::QueuedConnection);
    });
    layout_->addWidget(shown);
  }
  // Added last, so the input capsule again follows the highest rate.
  layout_->addWidget(inputCapsule_);
}

void TaxRateCapsuleRow::setEditable(bool editable) {
  editable_ = editable;
  newTaxRate_->setEnabled(editable);
  add_->setEnabled(editable);
  // The search is recursive and so reaches the remove buttons inside the capsules.
  for (QToolButton* button : findChildren<QToolButton*>()) {
    if (button != add_) button->setEnabled(editable);
  }
}

QStringList TaxRateCapsuleRow::capsuleTexts() const {
  QStringList texts;
  // Follows the layout, so the texts come in the order shown.
  for (int i = 0; i < layout_->count(); ++i) {
    QWidget* widget = layout_->itemAt(i)->widget();
    if (widget == inputCapsule_) continue;
    if (auto* label = widget->findChild<QLabel*>()) texts << label->text();
  }
  return texts;
}

// Gives nullptr when no capsule shown has this key. The next setRates deletes the button, so do
// not keep the pointer.
QToolButton* TaxRateCapsuleRow::removeButton(const QString& key) const {
  return findChild<QToolButton*>(QStringLiteral("remove ") + key);
}

}  // namespace qd
