/*
 * Scans the installed desktop entries for programs that take one of two payment schemes, and
 * builds the links that carry a transfer to them. The iFinance flag set by the scan tells
 * VXInfoBank::paymentViaURL() which of the two URL builders fits. Both builders collect key and
 * value pairs and join them through query().
 */
#include "inspector/payment/banking_apps.h"

#include "platform/kit/desktop_entries.h"

#include <utility>

namespace qd {

namespace {

const QString kBankScheme = QStringLiteral("x-scheme-handler/bank");
const QString kIFinanceScheme = QStringLiteral("x-scheme-handler/ifinance");

QString query(const std::vector<std::pair<QString, QString>>& items) {
  QStringList parts;
  for (const auto& [key, value] : items) {
    // Only the value is encoded, so keys must be plain text; a value of a&b=c goes out as
    // a%26b%3Dc.
    parts.append(key + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(value)));
  }
  return parts.join(QLatin1Char('&'));
}

}  // namespace

std::vector<BankingApp> findBankingApps() {
  std::vector<BankingApp> apps;
  for (const DesktopEntry& entry : installedDesktopEntries()) {
    const QStringList types = entry.mimeTypes();
    const bool bank = types.contains(kBankScheme);
    const bool iFinance = types.contains(kIFinanceScheme);
    if (!bank && !iFinance) continue;
    // A program with both schemes counts as a bank one, since the flag is just the negated bank
    // test.
    apps.push_back({entry.id, entry.keys.value(QStringLiteral("Name"), entry.id), entry.value(QStringLiteral("Icon")),
                    !bank});
  }
  return apps;
}

const std::vector<BankingApp>& supportedBankingApps() {
  // The scan runs on the first call only; a program installed later shows up after a restart.
  static const std::vector<BankingApp> apps = findBankingApps();
  return apps;
}

QUrl bankSinglePaymentUrl(const QString& name, const QString& iban, const QString& amount,
                          const std::array<QString, 4>& reasonLines) {
  std::vector<std::pair<QString, QString>> items = {
      {QStringLiteral("name"), name}, {QStringLiteral("iban"), iban}, {QStringLiteral("amount"), amount}};
  // Empty lines are sent too, so reason1 to reason4 are present in each link.
  for (size_t i = 0; i < reasonLines.size(); ++i) items.emplace_back(QStringLiteral("reason%1").arg(i + 1), reasonLines[i]);
  return QUrl(QStringLiteral("bank://singlepayment?") + query(items), QUrl::StrictMode);
}

QUrl iFinanceTransferUrl(const QString& name, const QString& iban, const QString& amount, const QString& reason) {
  std::vector<std::pair<QString, QString>> items = {
      {QStringLiteral("creditorname"), name}, {QStringLiteral("iban"), iban}, {QStringLiteral("amount"), amount}};
  if (!reason.isEmpty()) {
    QString oneLine = reason;
    oneLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
    items.emplace_back(QStringLiteral("remittancetext"), oneLine);
  }
  return QUrl(QStringLiteral("ifinance://transfer?") + query(items), QUrl::StrictMode);
}

}  // namespace qd
