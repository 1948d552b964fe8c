#include "inspector/payment/banking_apps.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QStandardPaths>

#include <utility>

namespace qd {

namespace {

const QString kBankScheme = QStringLiteral("x-scheme-handler/bank");
const QString kIFinanceScheme = QStringLiteral("x-scheme-handler/ifinance");

// The keys of the [Desktop Entry] group.
QHash<QString, QString> desktopEntry(const QString& path) {
  QHash<QString, QString> keys;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return keys;
  bool inEntry = false;
  while (!file.atEnd()) {
    const QString line = QString::fromUtf8(file.readLine()).trimmed();
    if (line.startsWith(QLatin1Char('['))) {
      inEntry = line == QLatin1String("[Desktop Entry]");
      continue;
    }
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (inEntry && equals > 0 && !line.startsWith(QLatin1Char('#'))) {
      keys.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
  }
  return keys;
}

QString query(const std::vector<std::pair<QString, QString>>& items) {
  QStringList parts;
  for (const auto& [key, value] : items) {
    parts.append(key + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(value)));
  }
  return parts.join(QLatin1Char('&'));
}

}  // namespace

std::vector<BankingApp> findBankingApps() {
  std::vector<BankingApp> apps;
  QSet<QString> seen;
  for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("*.desktop")}, QDir::Files, QDir::Name)) {
      if (seen.contains(name)) continue;  // the user's own entry hides the system's
      seen.insert(name);
      const QHash<QString, QString> entry = desktopEntry(dir.filePath(name));
      if (entry.value(QStringLiteral("Hidden")) == QLatin1String("true")) continue;
      const QStringList types = entry.value(QStringLiteral("MimeType")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
      const bool bank = types.contains(kBankScheme);
      const bool iFinance = types.contains(kIFinanceScheme);
      if (!bank && !iFinance) continue;
      apps.push_back({name, entry.value(QStringLiteral("Name"), name), entry.value(QStringLiteral("Icon")), !bank});
    }
  }
  return apps;
}

const std::vector<BankingApp>& supportedBankingApps() {
  static const std::vector<BankingApp> apps = findBankingApps();
  return apps;
}

QUrl bankSinglePaymentUrl(const QString& name, const QString& iban, const QString& amount,
                          const std::array<QString, 4>& reasonLines) {
  std::vector<std::pair<QString, QString>> items = {
      {QStringLiteral("name"), name}, {QStringLiteral("iban"), iban}, {QStringLiteral("amount"), amount}};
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
