/*
 * Produces the XML text of one credit transfer from a template. sepaTemplate() loads the text;
 * fillSepaTemplate() computes the values, lets withDebtorAgent() settle the form of the bank
 * element, and then copies the template while swapping placeholders. Free text is escaped by
 * xmlEscaped(), while IBANs pass through compactIban(), which leaves only letters and digits that
 * need no escaping.
 */
#include "inspector/payment/sepa_credit_transfer.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <mutex>

// Resources of a static library are linked in only when something references them.
static void initSepaTemplates() { Q_INIT_RESOURCE(sepa_templates); }

namespace qd {

namespace {

// Names and the reason are Max140Text in both schemas.
constexpr int kTextLength = 140;
const QString kNotProvided = QStringLiteral("NOTPROVIDED");

// The character range of XML 1.0; a single character outside it makes a parser reject the whole
// file.
bool isXmlCharacter(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

QString amountText(const Decimal& amount) { return amount.toFixed(2); }

// The debtor's bank: its BIC, or the IBAN-only form when there is no BIC of BIC form.
QString withDebtorAgent(QString text, const std::optional<QString>& bic) {
  static const QRegularExpression kBicForm(QStringLiteral("^[A-Z]{6}[A-Z2-9][A-NP-Z0-9]([A-Z0-9]{3})?$"));
  // A missing BIC becomes an empty string, which fails the form test like a malformed one. Input
  // such as "abcd ef2a" is tested as ABCDEF2A, eight characters, and passes.
  const QString compact = bic ? bic->simplified().remove(QLatin1Char(' ')).toUpper() : QString();
  if (kBicForm.match(compact).hasMatch()) return text;
  // The back reference ties the closing tag to the opening one, so one pattern serves both element
  // names.
  static const QRegularExpression kBicElement(QStringLiteral("<(BIC|BICFI)>__DEBITOR_BIC__</\\1>"));
  return text.replace(kBicElement, QStringLiteral("<Othr><Id>%1</Id></Othr>").arg(kNotProvided));
}

}  // namespace

std::optional<QString> sepaTemplate(SepaRegion region) {
  static std::once_flag loaded;
  // Registers the resource before the first file is opened, and only once even when several
  // threads ask.
  std::call_once(loaded, initSepaTemplates);
  QFile file(region == SepaRegion::CH ? QStringLiteral(":/sepa/SEPA-Template-CH.xml")
                                      : QStringLiteral(":/sepa/SEPA-Template-EU.xml"));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return QString::fromUtf8(file.readAll());
}

QString compactIban(const QString& iban) {
  QString compact;
  for (QChar c : iban) {
    // The ASCII test is needed because isLetterOrNumber() accepts other scripts as well; "de12
    // 34-56" gives DE123456.
    if (c.isLetterOrNumber() && c.unicode() < 0x80) compact += c.toUpper();
  }
  return compact;
}

QString xmlEscaped(const QString& text) {
  QString escaped;
  escaped.reserve(text.size());
  // Goes by code points, so a character stored as two surrogates is judged and copied whole.
  for (char32_t c : text.toUcs4()) {
    if (!isXmlCharacter(c)) continue;
    switch (c) {
      case '&': escaped += QStringLiteral("&amp;"); break;
      case '<': escaped += QStringLiteral("&lt;"); break;
      case '>': escaped += QStringLiteral("&gt;"); break;
      case '"': escaped += QStringLiteral("&quot;"); break;
      case '\'': escaped += QStringLiteral("&apos;"); break;
      default: escaped += QString::fromUcs4(&c, 1);
    }
  }
  return escaped;
}

QString fillSepaTemplate(const QString& templateText, const SepaTransfer& transfer,
                         const std::function<QString()>& newId) {
  // Cutting comes before escaping, so the limit counts real characters and no entity can be cut in
  // half.
  auto text = [](const QString& value) { return xmlEscaped(value.simplified().left(kTextLength)); };
  const QString amount = amountText(transfer.amount);
  const QString bic = transfer.debitorBic ? transfer.debitorBic->simplified().remove(QLatin1Char(' ')).toUpper()
                                          : QString();
  const QString reason = transfer.reason && !transfer.reason->trimmed().isEmpty() ? *transfer.reason : kNotProvided;
  // Each id takes its own newId() call, made once here, so a placeholder used twice in a template
  // gets the same id in both places.
  const QHash<QString, QString> values = {
      {QStringLiteral("__ID_MSG__"), newId()},
      {QStringLiteral("__ID_PAY__"), newId()},
      {QStringLiteral("__ID_INS__"), newId()},
      {QStringLiteral("__ID_END__"), newId()},
      {QStringLiteral("__TYPE__"), QStringLiteral("SEPA")},
      {QStringLiteral("__AMOUNT_IN_EUR__"), amount},
      {QStringLiteral("__CREDITOR_NAME__"), text(transfer.creditorName.isEmpty() ? kNotProvided : transfer.creditorName)},
      {QStringLiteral("__CREDITOR_IBAN__"), compactIban(transfer.creditorIban)},
      {QStringLiteral("__DEBITOR_NAME__"), text(transfer.debitorName)},
      {QStringLiteral("__DEBITOR_IBAN__"), compactIban(transfer.debitorIban)},
      {QStringLiteral("__DEBITOR_BIC__"), xmlEscaped(bic)},
      {QStringLiteral("__CURRENCY__"), xmlEscaped(transfer.currency.isEmpty() ? QStringLiteral("EUR") : transfer.currency)},
      {QStringLiteral("__REASON__"), text(reason)},
      {QStringLiteral("__DATE__"), transfer.now.toString(QStringLiteral("yyyy'-'MM'-'dd"))},
      {QStringLiteral("__CREATION_DATE__"), transfer.now.toString(QStringLiteral("yyyy'-'MM'-'dd'T'HH':'mm':'ss"))},
  };
  // The lazy repeat ends at the nearest closing underscores, so adjacent placeholders match one by
  // one.
  static const QRegularExpression kPlaceholder(QStringLiteral("__[A-Z_]+?__"));
  // Must precede the scan: it looks for the BIC placeholder, which the scan replaces.
  const QString source = withDebtorAgent(templateText, transfer.debitorBic);
  QString result;
  result.reserve(source.size() + 512);
  qsizetype last = 0;
  for (const QRegularExpressionMatch& match : kPlaceholder.globalMatch(source)) {
    result += QStringView(source).mid(last, match.capturedStart() - last);
    const auto value = values.constFind(match.captured());
    // A placeholder without a value is copied unchanged.
    result += value == values.cend() ? match.captured() : *value;
    last = match.capturedEnd();
  }
  result += QStringView(source).mid(last);
  return result;
}

}  // namespace qd
