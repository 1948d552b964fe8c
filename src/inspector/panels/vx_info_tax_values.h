// VXInfoTaxValues: a booking's tax, one row per tax rate of the library (at most 100, read
// anew for every document): a quick-set button titled with the rate, the tax amount at that
// rate and the currency. Typing amounts keeps every rate's line; a rate's button computes the
// tax the gross holds at that rate and makes it the only line. Every write goes through the
// document's tax-detail functions, which keep the sum, and lines of rates the library no
// longer lists stay in the document and in the sum. The rows follow every change of the
// document (a click in the PDF, sync). The sum field takes the tax highlight.

#ifndef QUILLDESK_INSPECTOR_PANELS_VX_INFO_TAX_VALUES_H_
#define QUILLDESK_INSPECTOR_PANELS_VX_INFO_TAX_VALUES_H_

#include "inspector/binding/document_observer.h"
#include "inspector/panels/field_activation.h"
#include "inspector/panels/value_highlight.h"
#include "inspector/panels/vx_info_panel.h"

#include <QPushButton>

#include <map>
#include <vector>

class QLabel;

namespace Ui {
class VXInfoTaxValues;
}

namespace qd {

class VXTextField;

// The quick-set button of a rate.
class VXTaxButton : public QPushButton {
  Q_OBJECT

 public:
  explicit VXTaxButton(QWidget* parent = nullptr);
};

class VXInfoTaxValues : public VXInfoPanel {
  Q_OBJECT

 public:
  static constexpr int kMaxRows = 100;
  static constexpr int kPanelChrome = 61 + 2;

  explicit VXInfoTaxValues(QObject* parent = nullptr);
  ~VXInfoTaxValues() override;

  struct Row {
    double rate = 0;
    QString key;  // qyKeyForTaxRateKVSafe
    QWidget* view = nullptr;
    VXTaxButton* button = nullptr;
    VXTextField* field = nullptr;
    QLabel* currency = nullptr;
    bool edited = false;
  };
  const std::vector<Row>& rows() const { return rows_; }
  int rowHeight() const;
  QWidget* valueContainer() const;
  QLabel* sumLabel() const;
  VXTextField* textField() const;
  // The panel's working copy of the tax per rate key.
  const std::map<QString, Decimal>& localTaxValues() const { return localTaxValues_; }

  void handleUpdateTaxes();
  // The row's amount as typed, then every rate written into the document.
  void doRefreshTaxes(size_t rowIndex);
  void doQuickSet(size_t rowIndex);

 protected:
  QWidget* loadView() override;
  void viewDidLoad() override;
  void documentWillChange() override;
  void documentDidChange() override;

 private:
  void removeRows();
  void addRow(double rate);
  void save();

  std::unique_ptr<Ui::VXInfoTaxValues> ui_;
  std::vector<Row> rows_;
  std::map<QString, Decimal> localTaxValues_;
  DocumentObserver observer_{[this] { handleUpdateTaxes(); }};
  FieldActivationPoster activation_;
  ValueHighlight highlight_{QStringLiteral("tax")};
};

}  // namespace qd

#endif  // QUILLDESK_INSPECTOR_PANELS_VX_INFO_TAX_VALUES_H_
