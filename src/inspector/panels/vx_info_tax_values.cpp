/*
 * Builds one row of widgets per tax rate and keeps three things in step: the row texts,
 * localTaxValues_ and the document's tax details. Changes in the document come in through
 * observer_ and handleUpdateTaxes, which refills the map and the rows. Typing marks a row as
 * edited, and doRefreshTaxes later writes the amounts of all rows back. The quick-set button
 * computes a tax from the gross instead. Rows are addressed by their index in rows_, which holds
 * because they are only appended or removed all together.
 */
#include "inspector/panels/vx_info_tax_values.h"

#include "foundation/logger.h"
#include "foundation/main_thread.h"
#include "foundation/tax_rate.h"
#include "import/transformers/vx_value_transformer.h"
#include "model/settings_schema.h"
#include "model/tax_details.h"
#include "platform/store/context_operations.h"
#include "ui_vx_info_tax_row.h"
#include "ui_vx_info_tax_values.h"
#include "uikit/end_editing.h"
#include "uikit/vx_text_field.h"

#include <QLabel>
#include <QVBoxLayout>

namespace qd {

namespace {

// "19", a thin space, "%".
QString rateTitle(double rate) { return qyKeyForTaxRate(rate) + QChar(0x2009) + QLatin1Char('%'); }

// Parses the rate's text key, so a rate such as 7.7 becomes the decimal that is written there and
// not the binary fraction a double holds.
Decimal decimalRate(double rate) { return Decimal::parse(qyKeyForTaxRate(rate)); }

}  // namespace

VXTaxButton::VXTaxButton(QWidget* parent) : QPushButton(parent) { setCursor(Qt::ArrowCursor); }

VXInfoTaxValues::VXInfoTaxValues(QObject* parent) : VXInfoPanel(parent) {}

VXInfoTaxValues::~VXInfoTaxValues() = default;

QWidget* VXInfoTaxValues::loadView() { return loadForm(ui_); }

void VXInfoTaxValues::viewDidLoad() {
  VXInfoPanel::viewDidLoad();
  // addRow reaches this layout through valueContainer->layout(), so it has to exist before the
  // first document arrives.
  auto* layout = new QVBoxLayout(ui_->valueContainer);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  ui_->textField->setResponderDelegate(&activation_);
}

QWidget* VXInfoTaxValues::valueContainer() const { return ui_ ? ui_->valueContainer : nullptr; }
QLabel* VXInfoTaxValues::sumLabel() const { return ui_ ? ui_->sumLabel : nullptr; }
VXTextField* VXInfoTaxValues::textField() const { return ui_ ? ui_->textField : nullptr; }

int VXInfoTaxValues::rowHeight() const {
  // Measured once from a throwaway row form and then shared by all panels of this class.
  static const int height = [] {
    QWidget row;
    Ui::VXInfoTaxRow().setupUi(&row);
    return row.height();
  }();
  return height;
}

void VXInfoTaxValues::documentWillChange() {
  // Writes amounts still being typed while document() is the one they were typed for. Rows without
  // an edit return at once.
  for (size_t index = 0; index < rows_.size(); ++index) doRefreshTaxes(index);
}

void VXInfoTaxValues::documentDidChange() {
  removeRows();
  observer_.setDocument(document());
  highlight_.follow(document() ? ui_->textField : nullptr);
  localTaxValues_.clear();
  if (!document() || !document()->context()) return;
  const std::vector<double> rates = SettingsSchema::qySingletonWithMoc(*document()->context())->qyTaxRatesList();
  ui_->sumLabel->setHidden(rates.empty());
  // The height counts every rate, the rows stop at the hundredth.
  view()->resize(view()->width(), int(rates.size()) * rowHeight() + kPanelChrome);
  for (size_t index = 0; index < rates.size() && index < size_t(kMaxRows); ++index) addRow(rates[index]);
  handleUpdateTaxes();
}

void VXInfoTaxValues::removeRows() {
  // Button, field and label are children of the view and go with it, as do their connections,
  // whose lambdas hold indexes into rows_.
  for (Row& row : rows_) delete row.view;
  rows_.clear();
}

void VXInfoTaxValues::addRow(double rate) {
  Row row;
  row.rate = rate;
  row.key = qyKeyForTaxRateKVSafe(rate);
  row.view = new QWidget(ui_->valueContainer);
  Ui::VXInfoTaxRow form;
  form.setupUi(row.view);
  finishFormLoad(row.view);
  row.button = form.rateButton;
  row.field = form.valueField;
  row.currency = form.currencyLabel;
  row.button->setText(rateTitle(rate));
  row.field->setResponderDelegate(&activation_);
  // The lambdas capture the index and not a pointer to the Row, since push_back may move the rows
  // to new memory.
  const size_t index = rows_.size();
  connect(row.button, &QPushButton::clicked, this, [this, index] { doQuickSet(index); });
  // textEdited fires for user input only, so the setText in handleUpdateTaxes does not mark a row
  // as edited.
  connect(row.field, &QLineEdit::textEdited, this, [this, index] { rows_[index].edited = true; });
  connect(row.field, &QLineEdit::editingFinished, this, [this, index] { doRefreshTaxes(index); });
  ui_->valueContainer->layout()->addWidget(row.view);
  rows_.push_back(row);
}

void VXInfoTaxValues::handleUpdateTaxes() {
  QD_SOFT_ASSERT_MSG(isMainThread(), QStringLiteral("Code running outside of main thread."));
  if (!document()) return;
  const QString currency = document()->qyCurrencyCode().value_or(QString());
  for (Row& row : rows_) {
    const std::optional<Decimal> amount = taxForRate(*document(), row.rate);
    // A missing key means the document has no amount for the rate, which is not the same as an
    // amount of zero.
    if (amount) localTaxValues_[row.key] = *amount;
    else localTaxValues_.erase(row.key);
    row.currency->setText(currency);
    // A row being typed in keeps its text until its edit is written.
    if (row.edited) continue;
    const QString shown = row.field->valueTransformer()->transformedValue(amount ? Value(*amount) : Value()).toString();
    // Setting an equal text would still move the cursor and drop the selection.
    if (row.field->text() != shown) row.field->setText(shown);
  }
}

void VXInfoTaxValues::doRefreshTaxes(size_t rowIndex) {
  Row& typed = rows_[rowIndex];
  if (!typed.edited || !document()) return;
  // Cleared before the write so that a later refresh may fill this row again. editingFinished can
  // also fire twice, on Return and on loss of focus; the second call then stops at the check
  // above.
  typed.edited = false;
  const Value value = typed.field->valueTransformer()->reverseTransformedValue(Value(typed.field->text()));
  const std::optional<Decimal> amount = value.asDecimal();
  const auto local = localTaxValues_.find(typed.key);
  // Nothing is written if the amount was absent and still is, or if it equals the known one.
  if (local == localTaxValues_.end() ? !amount : (amount && *amount == local->second)) return;
  if (amount) localTaxValues_[typed.key] = *amount;
  else localTaxValues_.erase(typed.key);
  // Works on a copy because a write below can bring handleUpdateTaxes back in, which refills
  // localTaxValues_ from the half-written document. If the 7 row was typed and the 19 row is
  // written first, such a refresh would put the old amount for 7 back into the map.
  const std::map<QString, Decimal> values = localTaxValues_;
  for (const Row& row : rows_) {
    const auto found = values.find(row.key);
    const std::optional<Decimal> rateAmount = found == values.end() ? std::nullopt : std::optional(found->second);
    LumoLogger::log().log(QStringLiteral("%1 %2 %3").arg(qyKeyForTaxRate(row.rate), row.key,
                                                          rateAmount ? rateAmount->toString() : QStringLiteral("nil")),
                          32);
    qySetTaxDetailWithPercent(*document(), row.rate, rateAmount);
  }
  // The sum is updated once, after all lines are in place.
  qyTaxUpdateSum(*document());
  save();
}

void VXInfoTaxValues::doQuickSet(size_t rowIndex) {
  if (!document() || rowIndex >= rows_.size()) return;
  // A half-typed value is committed first.
  forceEndEditing(view()->window());
  const double rate = rows_[rowIndex].rate;
  // Without gross there is no tax to compute: the lines stay as they are.
  const std::optional<Decimal> gross = document()->decimal(QStringLiteral("gross"));
  if (!gross) return;
  const Decimal percent = decimalRate(rate);
  // The gross includes the tax, so the divisor is 100 + percent: 119 at 19 gives 119 * 19 / 119 =
  // 19, and 100 at 7 gives 700 / 107, or 6.54. Cutting to two digits comes last.
  const Decimal tax = (*gross * percent / (Decimal::parse(u"100") + percent)).twoDigits();
  setTaxForRate(*document(), tax, rate);
  save();
}

void VXInfoTaxValues::save() {
  // Expects a document, which both callers have checked; one without a context is not saved.
  if (ObjectContext* context = document()->context()) qySaveAndHandleError(*context);
}

}  // namespace qd
