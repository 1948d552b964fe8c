// VXInfoGross: a booking's gross with its currency, its net and, for a foreign currency, the
// amount in the library currency. The currency is chosen from a flat menu button that sits
// in the right 48 pixels of the gross field, where the field's text never runs. The panel is
// 57 pixels high for the library currency and 83 with the foreign row, and follows every
// change of the document's currency. Typing the converted amount makes the rate the user's
// own: amount ÷ gross, no longer tied to a day. The gross field takes the gross highlight,
// and its fields tell the detail area when they are being edited.

#ifndef QUILLDESK_INSPECTOR_PANELS_VX_INFO_GROSS_H_
#define QUILLDESK_INSPECTOR_PANELS_VX_INFO_GROSS_H_

#include "inspector/binding/document_observer.h"
#include "inspector/panels/field_activation.h"
#include "inspector/panels/value_highlight.h"
#include "inspector/panels/vx_info_panel.h"

#include <QToolButton>

namespace Ui {
class VXInfoGross;
}

namespace qd {

class VXTextField;

class VXInfoGross : public VXInfoPanel {
  Q_OBJECT

 public:
  static constexpr int kLibraryCurrencyHeight = 57;
  static constexpr int kForeignCurrencyHeight = 83;
  static constexpr int kCurrencyButtonWidth = 48;

  explicit VXInfoGross(QObject* parent = nullptr);
  ~VXInfoGross() override;

  VXTextField* grossTextField() const;
  VXTextField* netTextField() const;
  VXTextField* amountTextField() const;
  QToolButton* currencyButton() const { return currencyButton_; }

  // Whether the document is in the library currency; setting it (the value is not used)
  // gives the panel the height for the document's currency.
  bool defaultCurrency() const;
  void setDefaultCurrency();
  // The rate from the typed amount, when gross and amount are both above 0.
  void doSetAmount();

 protected:
  QWidget* loadView() override;
  void viewDidLoad() override;
  void documentDidChange() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void fillCurrencyMenu();
  void placeCurrencyButton();

  std::unique_ptr<Ui::VXInfoGross> ui_;
  QToolButton* currencyButton_ = nullptr;
  FieldActivationPoster activation_;
  ValueHighlight highlight_{QStringLiteral("gross")};
  DocumentObserver observer_{[this] { setDefaultCurrency(); }};
};

}  // namespace qd

#endif  // QUILLDESK_INSPECTOR_PANELS_VX_INFO_GROSS_H_
