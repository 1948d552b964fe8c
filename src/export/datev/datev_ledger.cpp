/*
 * Works out the values of one document's ledger file from its arguments alone, with no shared
 * state and no required order of calls. The split hands a shrinking rest of the gross from tax
 * line to tax line, while the text functions either cut their input to fit or return nothing.
 */
#include "export/datev/datev_ledger.h"

#include <QRegularExpression>

namespace qd {

std::vector<LedgerEntry> splitIntoLedgerEntries(const Decimal& gross, const std::vector<TaxDetail>& lines) {
  static const Decimal kHundred(100);
  static const Decimal kTolerance = Decimal::parse(u"0.05");
  std::vector<LedgerEntry> entries;
  Decimal remaining = gross;
  for (const TaxDetail& line : lines) {
    if (line.amount().isZero() || line.percent() == 0) continue;
    const Decimal rate = Decimal::fromDouble(line.percent());
    Decimal amount = (line.amount() * (kHundred + rate) / rate).rounded(2);
    // 1.00 tax at 19 % gives 6.26: with 6.30 left, 6.26 + 0.05 exceeds it and the line takes 6.30,
    // with 6.31 left it stays 6.26.
    if (amount > remaining || amount + kTolerance > remaining) amount = remaining;
    remaining -= amount;
    if (!amount.isZero()) entries.push_back({amount, rate});
  }
  if (!remaining.isZero()) entries.push_back({remaining, std::nullopt});
  return entries;
}

std::optional<QString> datevInvoiceId(const QString& reference, const QString& title, const QString& uid) {
  static const QRegularExpression kAllowed(QStringLiteral("[a-zA-Z0-9$&%*+\\-/]{1,12}"));
  QString source = uid;
  for (const QString& candidate : {reference, title}) {
    if (!candidate.isEmpty()) {
      source = candidate;
      break;
    }
  }
  // The pattern is not anchored, so "RE 2024" gives "RE".
  const QRegularExpressionMatch match = kAllowed.match(source);
  if (!match.hasMatch()) return std::nullopt;
  return match.captured();
}

std::optional<QString> datevIban(const QString& iban) {
  static const QRegularExpression kIban(QStringLiteral("^[A-Z]{2}[0-9]{2}[A-Z0-9]{11,30}$"));
  QString compact = iban;
  compact.remove(QRegularExpression(QStringLiteral("\\s")));
  compact = compact.toUpper();
  if (!kIban.match(compact).hasMatch()) return std::nullopt;
  return compact;
}

QString datevName(const QString& name) {
  // Counted in code points, so the cut cannot split a surrogate pair.
  const QList<uint> points = name.toUcs4();
  if (points.size() <= 50) return name;
  return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), 50);
}

LedgerSide ledgerSide(bool credit, std::optional<bool> contactIsCustomer) {
  // With no known side both values equal credit, so nothing is negated. A supplier's credit gives
  // receivable false and negated true.
  const bool receivable = contactIsCustomer.value_or(credit);
  return {receivable, receivable != credit};
}

}  // namespace qd
