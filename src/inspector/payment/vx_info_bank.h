// VXInfoBank: the inspector panel that pays a booking. It offers the payment methods (banking
// applications registered for payment links, a SEPA credit-transfer file, a SEPA QR code),
// remembers the chosen one for the whole application ("VXPrefPayAppID"), and pays the shown
// document's gross to its creditor with a reason rendered from the library's reason template.
// While it shows a document it also pays on NOTIFICATION_shouldPerformPayment, whose
// object is the text the user selected in the PDF. Main thread only.
//
// Nothing is written or opened for a document that cannot be paid (a credit, no positive
// gross), an invalid creditor or debtor IBAN, missing SEPA settings or template, or a place
// that cannot be written; each says why.

#ifndef QUILLDESK_INSPECTOR_PAYMENT_VX_INFO_BANK_H_
#define QUILLDESK_INSPECTOR_PAYMENT_VX_INFO_BANK_H_

#include "foundation/interface_notifications.h"
#include "inspector/payment/banking_apps.h"
#include "model/document_schema.h"
#include "platform/kit/notification_center.h"
#include "uikit/vx_view_controller.h"

#include <QImage>
#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

#include <QFileDialog>
class QLabel;
class QLineEdit;
#include <QMessageBox>
class QToolButton;

namespace qd {

inline const QString kPayAppIdKey = QStringLiteral("VXPrefPayAppID");
inline const QString kSepaMethod = QStringLiteral("sepa");
inline const QString kSepaQrMethod = QStringLiteral("sepa_qr");

class VXInfoBank : public VXViewController {
  Q_OBJECT

 public:
  explicit VXInfoBank(QObject* parent = nullptr, std::vector<BankingApp> apps = supportedBankingApps());
  ~VXInfoBank() override;

  void setDocument(std::shared_ptr<DocumentSchema> document);
  // The creditor IBAN: the document's, else its contact's.
  QString iban() const;

  // The methods offered, in menu order, and the chosen one.
  QStringList methodIds() const;
  QString chosenMethod() const;
  void updateButtons();
  // A method chosen in the menu: stored, then paid with at once.
  void handleChange(const QString& methodId);
  // The pay button: the reason template rendered for the document.
  void doPayment();
  void paymentWithReason(const QString& reason);

  QToolButton* payButton() const { return payButton_; }
  QToolButton* menuButton() const { return menuButton_; }
  QLineEdit* ibanField() const { return ibanField_; }
  // The alert and save dialog shown last, while they are open; the last QR code.
  QMessageBox* alert() const { return alert_; }
  QFileDialog* saveDialog() const { return saveDialog_; }
  QImage qrImage() const { return qrImage_; }
  QWidget* qrPopup() const { return qrPopup_; }

 Q_SIGNALS:
  // "Open settings" of the SEPA setup alert.
  void librarySettingsRequested();
  void sepaFileWritten(const QString& path);

 protected:
  QWidget* loadView() override;

 private:
  void paymentWithSEPA(const std::optional<QString>& reason);
  void paymentWithSEPACode(const std::optional<QString>& reason);
  void paymentViaURL(const BankingApp& app, const std::optional<QString>& reason);
  void writeSepaFile(const QString& path, const QString& text);
  bool refuseUnpayable();
  void showAlert(const QString& message, const QString& informative, const QString& button = {},
                 std::function<void()> action = {});
  void doShowBankingHelp();
  QString currency() const;
  QString creditorName() const;

  std::vector<BankingApp> apps_;
  std::shared_ptr<DocumentSchema> document_;
  NotificationCenter::ObserverId paymentObserver_ = 0;
  QToolButton* payButton_ = nullptr;
  QToolButton* menuButton_ = nullptr;
  QLineEdit* ibanField_ = nullptr;
  QPointer<QMessageBox> alert_;
  QPointer<QFileDialog> saveDialog_;
  QPointer<QWidget> qrPopup_;
  QImage qrImage_;
};

}  // namespace qd

#endif  // QUILLDESK_INSPECTOR_PAYMENT_VX_INFO_BANK_H_
