// Banking applications the payment panel can hand a transfer to. Such a program registers
// itself for the "bank" payment links (x-scheme-handler/bank) or the "ifinance" ones
// (x-scheme-handler/ifinance) with a desktop entry; without one none is offered.

#ifndef QUILLDESK_INSPECTOR_PAYMENT_BANKING_APPS_H_
#define QUILLDESK_INSPECTOR_PAYMENT_BANKING_APPS_H_

#include <QIcon>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <array>
#include <vector>

namespace qd {

struct BankingApp {
  QString id;      // the method id stored in VXPrefPayAppID: the desktop entry's file name
  QString name;    // the entry's Name
  QString iconName;
  bool iFinance = false;  // speaks the "ifinance" form, else the "bank" single payment
};

// The entries for the two schemes in the desktop's application folders ($XDG_DATA_HOME and
// $XDG_DATA_DIRS), each once.
std::vector<BankingApp> findBankingApps();
// findBankingApps() as it answered first in this process.
const std::vector<BankingApp>& supportedBankingApps();

// bank://singlepayment?name=…&iban=…&amount=…&reason1=…&reason4=… and
// ifinance://transfer?creditorname=…&iban=…&amount=…[&remittancetext=…]; every value is
// percent-encoded completely, so a value can never add or change a key.
QUrl bankSinglePaymentUrl(const QString& name, const QString& iban, const QString& amount,
                          const std::array<QString, 4>& reasonLines);
QUrl iFinanceTransferUrl(const QString& name, const QString& iban, const QString& amount, const QString& reason);

}  // namespace qd

#endif  // QUILLDESK_INSPECTOR_PAYMENT_BANKING_APPS_H_
