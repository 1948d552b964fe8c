/*
 * Builds till receipts and invoices as text, each together with the values that a reader should
 * find in it. generatedCorpus() walks the tills, languages and variants; receipt() and invoice()
 * draw prices from a Dice seeded by the document's own identity, print them in the country's form
 * with number(), and store the same figures through decimal() and setTaxes(). Amounts stay whole
 * cents until they are printed, so paper and expectation come from one calculation. The order of
 * the draws matters: an added or moved draw changes everything drawn after it in that document.
 */
#include "generated_corpus.h"

#include <cmath>
#include <cstdint>
#include <random>

namespace qd::test {

namespace {

using Cents = int64_t;

// Raw engine output only: distributions differ between standard libraries.
class Dice {
 public:
  explicit Dice(uint32_t seed) : engine_(seed) {}
  // Gives 0 to n - 1; n must be above zero, as it is the divisor.
  int below(int n) { return static_cast<int>(engine_() % static_cast<uint32_t>(n)); }
  // The upper end is left out: price(50, 2500) gives 0.50 to 24.99.
  Cents price(Cents from, Cents to) { return from + below(static_cast<int>(to - from)); }

 private:
  std::mt19937 engine_;
};

enum class Digits { English, German, French, Swiss };  // 1,234.50  1.234,50  1 234,50  1'234.50

// Writes cents the way a country prints them, so 123450 becomes "1,234.50" in English and "1
// 234,50" in French. The sign is set aside first because -50 / 100 is 0 and would lose its minus.
QString number(Cents cents, Digits digits) {
  const bool negative = cents < 0;
  cents = std::llabs(cents);
  QString whole = QString::number(cents / 100);
  const QString group = digits == Digits::English ? QStringLiteral(",")
                        : digits == Digits::German ? QStringLiteral(".")
                        : digits == Digits::French ? QStringLiteral(" ")
                                                   : QStringLiteral("'");
  // Works from the right, so an insertion does not shift the places still to come: "1234567" is
  // split at 4, then at 1.
  for (qsizetype at = whole.size() - 3; at > 0; at -= 3) whole.insert(at, group);
  const QString point =
      digits == Digits::English || digits == Digits::Swiss ? QStringLiteral(".") : QStringLiteral(",");
  return (negative ? QStringLiteral("-") : QString()) + whole + point +
         QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
}

// The form of the expected values: a point, two decimals and no grouping, whatever the document
// itself prints.
QString decimal(Cents cents) { return QString::number(cents / 100.0, 'f', 2); }

// Prints a rate without needless zeros, 19 as "19" and 5.5 as "5,5" in German and French; Swiss
// rates keep the point.
QString rateText(double rate, Digits digits) {
  QString text = QString::number(rate, 'g', 6);
  if (digits == Digits::German || digits == Digits::French) text.replace(QLatin1Char('.'), QLatin1Char(','));
  return text;
}

// Tax added on top of a base, rounded to the cent: 1000 cents at 8.875 % are 88.75, so 89.
Cents taxOf(Cents base, double rate) { return std::llround(base * rate / 100); }
// Tax already contained in a gross amount: 11900 cents at 19 % hold 11900 * 19 / 119 = 1900.
Cents includedTax(Cents gross, double rate) { return std::llround(gross * rate / (100 + rate)); }

// The day as one number, 12 March 2024 as 20240312, which is how the expected date is kept.
int dayNumber(int y, int m, int d) { return y * 10000 + m * 100 + d; }

const char* const kMonthsEnglish[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kMonthsLongEnglish[] = {"January", "February", "March",     "April",   "May",      "June",
                                          "July",    "August",   "September", "October", "November", "December"};

QString two(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// Fills in the tax side of the expectation. The total is the sum of the lines already rounded per
// rate, so it agrees with what the document prints. One line sets the single rate, several fill
// the list with the highest rate first; the parameter is a copy, so sorting leaves the caller's
// order alone.
void setTaxes(ExpectedFeatures& expected, std::vector<std::pair<double, Cents>> lines) {
  std::sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  Cents sum = 0;
  for (const auto& line : lines) sum += line.second;
  expected.tax = decimal(sum);
  if (lines.size() == 1) expected.taxRate = lines[0].first;
  if (lines.size() > 1) {
    for (const auto& [rate, cents] : lines) expected.taxes.emplace_back(rate, decimal(cents));
  }
}

// ---------------------------------------------------------------------------------------
// Till receipts

struct Till {
  // Besides naming the document, the id feeds the seed with its first two characters and selects
  // the date form in receiptDate().
  const char* id;
  QString currency;
  std::vector<QString> marks;  // how the total line names the currency, "%1" the amount
  Digits digits;
  // Receipt n takes set n modulo the count. A rate's position in its set gives the letter printed
  // beside the items, so a set can hold three rates at most.
  std::vector<std::vector<double>> rateSets;
  // True when the item prices contain the tax, which is then stated below the total; false when it
  // is added between subtotal and total.
  bool taxIncluded;
  QString taxLabel;  // "%1" the rate
  std::vector<QString> totals;
  QString cash, change, card;
  // Rounds the total to a multiple of five cents; it is looked at only where tax is added on top.
  bool roundsToFive;
  // The library settings need not fit the till: the ringgit and rupee tills keep EUR with 7 and
  // 19, so currency and rates have to come from the paper.
  LibraryConfig config;
};

const std::vector<Till>& tills() {
  static const LibraryConfig europe{{7, 19}, QStringLiteral("EUR"), false};
  static const std::vector<Till> list = {
      {"my", "MYR", {"RM %1", "RM%1"}, Digits::English, {{6}, {10}}, false, "SST %1%",
       {"TOTAL", "TOTAL INCL. TAX", "TOTAL DUE"}, "CASH", "CHANGE", "CARD", true, europe},
      {"us", "USD", {"$%1", "$ %1"}, Digits::English, {{8.875}, {7.25}}, false, "SALES TAX %1%",
       {"TOTAL", "TOTAL DUE", "BALANCE DUE"}, "TENDERED", "CHANGE", "VISA", false,
       {{}, QStringLiteral("USD"), true}},
      {"de", "EUR", {"%1 EUR", "%1 €"}, Digits::German, {{19, 7}, {19}}, true, "MwSt %1%",
       {"SUMME", "GESAMT", "ZU ZAHLEN"}, "BAR", "RÜCKGELD", "EC-KARTE", false, europe},
      {"fr", "EUR", {"%1 €", "%1 EUR"}, Digits::French, {{20, 5.5}, {20, 10}}, true, "TVA %1%",
       {"TOTAL TTC", "TOTAL", "NET A PAYER"}, "ESPECES", "RENDU", "CB", false, europe},
      {"gb", "GBP", {"£%1", "£ %1"}, Digits::English, {{20}}, true, "VAT %1%",
       {"TOTAL", "BALANCE DUE", "TOTAL TO PAY"}, "CASH", "CHANGE", "CARD", false, europe},
      {"in", "INR", {"₹%1", "Rs. %1", "INR %1"}, Digits::English, {{18}, {5, 12}}, false, "GST %1%",
       {"TOTAL", "GRAND TOTAL", "NET PAYABLE"}, "CASH", "CHANGE", "CARD", false, europe},
      {"ch", "CHF", {"CHF %1"}, Digits::Swiss, {{8.1}, {8.1, 2.6}}, true, "MWST %1%",
       {"TOTAL CHF", "TOTAL", "TOTAL INKL. MWST"}, "BAR", "RÜCKGELD", "KARTE", false, europe},
  };
  return list;
}

// Some names carry digits, such as "RICE 5KG", which are numbers on an item line but no amounts.
// Items are picked by position, so a changed list changes the receipts.
const std::vector<QString> kItems = {"COFFEE", "MILK 1L", "BREAD", "APPLES", "TEA BAGS", "RICE 5KG", "SOAP",
                                     "BATTERIES", "PASTA", "CHEESE", "WATER 6X", "NOODLES", "TOMATOES", "SUGAR"};

// Returns the printed date and sets day to the same date as a number. Days stop at 28 so that each
// exists in every month.
QString receiptDate(const Till& till, Dice& dice, int* day) {
  const int y = 2023 + dice.below(2), m = 1 + dice.below(12), d = 1 + dice.below(28);
  *day = dayNumber(y, m, d);
  // Drawn for every till, even where the form returned below prints no time.
  const QString time = QStringLiteral(" %1:%2").arg(two(8 + dice.below(12)), two(dice.below(60)));
  const QString id = QString::fromLatin1(till.id);
  // Month first, matching the preferMDY set in this till's configuration.
  if (id == QLatin1String("us")) return QStringLiteral("%1/%2/%3").arg(two(m), two(d)).arg(y) + time;
  if (id == QLatin1String("in")) {
    return dice.below(2) ? QStringLiteral("%1-%2-%3").arg(two(d), QLatin1String(kMonthsEnglish[m - 1])).arg(y) + time
                         : QStringLiteral("%1 %2 %3").arg(d).arg(QLatin1String(kMonthsEnglish[m - 1])).arg(y);
  }
  if (id == QLatin1String("de") || id == QLatin1String("ch")) {
    return QStringLiteral("%1.%2.%3").arg(two(d), two(m)).arg(y) + time;
  }
  return QStringLiteral("%1/%2/%3").arg(two(d), two(m)).arg(y) + time;
}

// Writes one receipt from top to bottom while adding up its figures. The number n steps through
// fonts, rate sets, currency marks and total labels, so the twelve receipts of a till use all of
// its forms; the dice decide the goods, the date, the image flaws and the payment.
GeneratedDocument receipt(const Till& till, int n) {
  Dice dice(1000 + n * 7919 + static_cast<uint32_t>(till.id[0]) * 31 + static_cast<uint32_t>(till.id[1]));
  GeneratedDocument doc;
  doc.name = std::string("receipt-") + till.id + "-" + std::to_string(n);
  doc.kind = DocumentKind::ReceiptImage;
  doc.config = till.config;
  doc.font = static_cast<ReceiptFont>(n % 3);
  // The ranges are -3.0 to 3.0, a coin toss, 0.55 to 0.99, another toss, and 35 to 74. Inside
  // braces the draws are made from left to right.
  doc.flaws = {(dice.below(61) - 30) / 10.0, dice.below(2) == 0, 0.55 + dice.below(45) / 100.0, dice.below(2) == 0,
               35 + dice.below(40)};
  const std::vector<double>& rates = till.rateSets[n % till.rateSets.size()];
  const QString mark = till.marks[n % till.marks.size()];
  auto money = [&](Cents c) { return number(c, till.digits); };
  const char letters[] = {'A', 'B', 'C'};

  QStringList& lines = doc.receiptLines;
  lines << QStringLiteral("# %1 MART").arg(QString::fromLatin1(till.id).toUpper())
        << QStringLiteral("12 MAIN ROAD") << QStringLiteral("TEL 0301234567");
  int day = 0;
  const QString date = receiptDate(till, dice, &day);
  const bool dateOnTop = dice.below(2) == 0;
  if (dateOnTop) lines << date;
  lines << QString();
  // Goods are gathered per rate because tax is worked out once on each sum; rounding it per item
  // could give other cents.
  std::vector<Cents> byRate(rates.size(), 0);
  const int itemCount = 2 + dice.below(5);
  int pieces = 0;
  for (int i = 0; i < itemCount; ++i) {
    // The rate is drawn freely, so one of a set may end up without goods. The tax loops skip such
    // a rate, and a set of two can then yield a single tax line.
    const size_t r = static_cast<size_t>(dice.below(static_cast<int>(rates.size())));
    // About one item in four is bought two to four times and gets an extra line with the unit
    // price, an amount that is neither the item's price nor a total.
    const int quantity = dice.below(4) == 0 ? 2 + dice.below(3) : 1;
    const Cents unit = dice.price(50, 2500);
    byRate[r] += unit * quantity;
    pieces += quantity;
    const QString suffix = rates.size() > 1 ? QStringLiteral(" %1").arg(QLatin1Char(letters[r])) : QString();
    if (quantity > 1) lines << QStringLiteral("  %1 x %2").arg(quantity).arg(money(unit));
    lines << kItems[static_cast<size_t>(dice.below(static_cast<int>(kItems.size())))] + QLatin1Char('\t') +
                 money(unit * quantity) + suffix;
  }
  // A count that looks like money on some tills.
  lines << (n % 2 ? QStringLiteral("ITEMS %1").arg(pieces) : QStringLiteral("TOTAL ITEMS = %1.00").arg(pieces));
  Cents goods = 0;
  for (Cents c : byRate) goods += c;
  std::vector<std::pair<double, Cents>> taxLines;
  Cents total = goods;
  // Here the total stays the sum of the goods, and the tax lines are only collected; they are
  // printed after the total.
  if (till.taxIncluded) {
    for (size_t r = 0; r < rates.size(); ++r) {
      if (byRate[r]) taxLines.emplace_back(rates[r], includedTax(byRate[r], rates[r]));
    }
  } else {
    lines << QStringLiteral("SUBTOTAL\t") + money(goods);
    for (size_t r = 0; r < rates.size(); ++r) {
      if (!byRate[r]) continue;
      const Cents tax = taxOf(byRate[r], rates[r]);
      taxLines.emplace_back(rates[r], tax);
      total += tax;
      lines << till.taxLabel.arg(rateText(rates[r], till.digits)) + QLatin1Char('\t') + money(tax);
    }
    if (till.roundsToFive && total % 5) {
      // Rounds to the nearest five: 1062 gives 1064 / 5 * 5 = 1060 and a line of -0.02, while 1063
      // gives 1065 and 0.02. The tax lines stay as they were, so the gross no longer equals goods
      // plus tax.
      const Cents rounded = (total + 2) / 5 * 5;
      lines << QStringLiteral("%1\t%2").arg(n % 2 ? QStringLiteral("ROUNDING ADJ") : QStringLiteral("ROUNDING"),
                                           money(rounded - total));
      total = rounded;
    }
  }
  // The amount is put into the till's own currency mark, while the item and tax lines carry bare
  // numbers.
  lines << QStringLiteral("# ") + till.totals[static_cast<size_t>(n) % till.totals.size()] + QLatin1Char('\t') +
               mark.arg(money(total));
  if (till.taxIncluded) {
    for (size_t r = 0; r < rates.size(); ++r) {
      if (!byRate[r]) continue;
      const QString letter = rates.size() > 1 ? QStringLiteral("%1 ").arg(QLatin1Char(letters[r])) : QString();
      lines << QStringLiteral("%1INCL. ").arg(letter) + till.taxLabel.arg(rateText(rates[r], till.digits)) +
                   QLatin1Char('\t') + money(includedTax(byRate[r], rates[r]));
    }
  }
  // One receipt in three is paid by card and repeats the total; the others show cash and change.
  if (dice.below(3) == 0) {
    lines << till.card + QLatin1Char('\t') + money(total);
  } else {
    const Cents step = total < 2000 ? 1000 : total < 5000 ? 5000 : 10000;
    // Goes to the next multiple above the total, so 1730 is paid with 2000 and even an exact 1000
    // with 2000. The cash amount is thus larger than the total, and change is never zero.
    const Cents given = (total / step + 1) * step;
    lines << till.cash + QLatin1Char('\t') + money(given) << till.change + QLatin1Char('\t') + money(given - total);
  }
  lines << QString();
  if (!dateOnTop) lines << date;
  lines << QStringLiteral("THANK YOU");

  doc.expected.date = day;
  // The total after rounding, as printed, not the cash handed over.
  doc.expected.gross = decimal(total);
  setTaxes(doc.expected, taxLines);
  doc.expected.currency = till.currency;
  return doc;
}

// ---------------------------------------------------------------------------------------
// Text invoices

// TaxTable: the taxes in a table of base, rate without "%" and tax; TotalBelow: the total's
// amount on the line under its label, amounts written with the code in front.
enum class Variant {
  OneRate, TwoRates, ThreeRates, Discount, Prepayment, CreditNote, GrossPrices, ZeroTax, TaxTable, TotalBelow
};
// generatedCorpus() goes through this list, so a variant that is missing here gets no upright
// invoices.
constexpr Variant kVariants[] = {Variant::OneRate,     Variant::TwoRates,   Variant::ThreeRates, Variant::Discount,
                                 Variant::Prepayment,  Variant::CreditNote, Variant::GrossPrices, Variant::ZeroTax,
                                 Variant::TaxTable,    Variant::TotalBelow};
// Indexed by the value of the enum, so the names must stay in its order.
const char* const kVariantNames[] = {"one-rate",   "two-rates",   "three-rates",  "discount",  "prepayment",
                                     "credit-note", "gross-prices", "zero-tax",    "tax-table", "total-below"};

// The words of one language's invoices; "%1" a rate, "%2" a base amount.
struct InvoiceWords {
  // The three languages fill these members by position; a member added in the middle needs a text
  // at the same place in each of them.
  QString invoice, creditNote, invoiceDate, deliveryDate, dueDate, orderDate;
  // "tax" labels the line when there is one rate; "taxOn" is for several and names the base as
  // well.
  QString net, tax, taxOn, total, creditTotal;
  QString discount, prepayment, due;
  QString grossTotal, includedTax, zeroNote;
  QString tableBase, tableRate, tableTax, grandTotal;
};

// Any language other than "de" and "fr" gets the English words.
const InvoiceWords& wordsOf(const QString& language) {
  static const InvoiceWords german{"Rechnung", "Gutschrift", "Rechnungsdatum", "Lieferdatum", "Fällig am",
                                   "Bestelldatum", "Nettobetrag", "zzgl. %1 % MwSt.", "MwSt. %1 % auf %2",
                                   "Gesamtbetrag", "Gutschriftsbetrag", "Rabatt 10 %", "abzüglich Anzahlung",
                                   "Zahlbetrag", "Gesamtbetrag (Bruttopreise)", "darin enthaltene MwSt. %1 %",
                                   "Gemäß § 19 UStG wird keine Umsatzsteuer berechnet.", "Basisbetrag",
                                   "Steuersatz [%]", "Steuerbetrag", "Gesamtbetrag"};
  static const InvoiceWords english{"INVOICE", "CREDIT NOTE", "Invoice date", "Delivery date", "Due date",
                                    "Order date", "Subtotal", "VAT @ %1%", "VAT %1% on %2", "Total",
                                    "Total credit", "Discount 10%", "Less deposit paid", "Amount due",
                                    "Total (prices incl. VAT)", "VAT included %1%", "Zero-rated supply.", "Net amount",
                                    "VAT rate [%]", "VAT amount", "Grand total"};
  static const InvoiceWords french{"FACTURE", "AVOIR", "Date de facture", "Date de livraison", "Échéance",
                                   "Date de commande", "Total HT", "TVA %1 %", "TVA %1 % sur %2", "Total TTC",
                                   "Total avoir TTC", "Remise 10 %", "Acompte versé", "Net à payer",
                                   "Total TTC (prix TTC)", "dont TVA %1 %",
                                   "TVA non applicable, art. 293 B du CGI.", "Base HT",
                                   "Taux [%]", "Montant TVA", "Total TTC"};
  if (language == QLatin1String("de")) return german;
  if (language == QLatin1String("fr")) return french;
  return english;
}

struct Letterhead {
  QString language, currency;
  Digits digits;
  std::vector<double> rates;  // highest first
};

// Pounds take the minus in front of the sign, "-£12.50", whereas rupees keep it at the number,
// "Rs. -12.50". Any other currency is written as euros.
QString withMark(const Letterhead& head, Cents cents) {
  const QString amount = number(cents, head.digits);
  if (head.currency == QLatin1String("GBP"))
    return (cents < 0 ? QStringLiteral("-£") : QStringLiteral("£")) + number(std::llabs(cents), head.digits);
  if (head.currency == QLatin1String("INR")) return QStringLiteral("Rs. ") + amount;
  return amount + QStringLiteral(" €");
}

// German and French have one form each. English turns with style between "5 March 2024",
// "05-Mar-2024" and "5 Mar 2024".
QString invoiceDateText(const Letterhead& head, int y, int m, int d, int style) {
  if (head.language == QLatin1String("de")) return QStringLiteral("%1.%2.%3").arg(two(d), two(m)).arg(y);
  if (head.language == QLatin1String("fr")) return QStringLiteral("%1/%2/%3").arg(two(d), two(m)).arg(y);
  switch (style % 3) {
    case 0: return QStringLiteral("%1 %2 %3").arg(d).arg(QLatin1String(kMonthsLongEnglish[m - 1])).arg(y);
    case 1: return QStringLiteral("%1-%2-%3").arg(two(d), QLatin1String(kMonthsEnglish[m - 1])).arg(y);
    default: return QStringLiteral("%1 %2 %3").arg(d).arg(QLatin1String(kMonthsEnglish[m - 1])).arg(y);
  }
}

Letterhead letterheadOf(const QString& language, Variant variant, int seed) {
  if (language == QLatin1String("de")) {
    return {language, "EUR", Digits::German,
            variant == Variant::OneRate && seed % 2 ? std::vector<double>{7} : std::vector<double>{19, 7}};
  }
  if (language == QLatin1String("fr")) return {language, "EUR", Digits::French, {20, 10, 5.5}};
  // Three rates need the rupee letterhead, because the pound one has two; seed 1 uses it for the
  // other English variants too.
  if (variant == Variant::ThreeRates || seed == 1) return {language, "INR", Digits::English, {18, 12, 5}};
  return {language, "GBP", Digits::English, {20, 5}};
}

// Writes one invoice and its expected values. The variant decides which rates apply and how the
// sums are laid out, the seed picks among the rates, and the dice draw date and amounts. Sums are
// kept positive throughout; a credit note turns the sign when a figure is printed.
GeneratedDocument invoice(const QString& language, Variant variant, int seed) {
  const size_t variantIndex = static_cast<size_t>(variant);
  Dice dice(5000 + seed * 104729 + static_cast<uint32_t>(variantIndex) * 613 +
            static_cast<uint32_t>(language[0].unicode()));
  const Letterhead head = letterheadOf(language, variant, seed);
  const InvoiceWords& w = wordsOf(language);
  GeneratedDocument doc;
  doc.name = "invoice-" + language.toStdString() + "-" + kVariantNames[variantIndex] + "-" + std::to_string(seed);
  doc.kind = DocumentKind::TextInvoice;
  // The same settings for every language, so pounds, rupees and the French rates differ from what
  // the library knows.
  doc.config = {{7, 19}, QStringLiteral("EUR"), false};
  auto money = [&](Cents c) {
    return variant == Variant::TotalBelow ? head.currency + QLatin1Char(' ') + number(c, head.digits)
                                          : withMark(head, c);
  };

  size_t rateCount = variant == Variant::TwoRates || variant == Variant::TaxTable ? 2
                     : variant == Variant::ThreeRates                             ? 3
                                                                                  : 1;
  // German has two rates, so its three-rates variant comes out with two instead of reading past
  // the list.
  rateCount = std::min(rateCount, head.rates.size());
  std::vector<double> rates(head.rates.begin(), head.rates.begin() + static_cast<long>(rateCount));
  if (variant == Variant::OneRate || variant == Variant::Discount || variant == Variant::Prepayment ||
      variant == Variant::CreditNote || variant == Variant::GrossPrices || variant == Variant::TotalBelow) {
    // Variants with one rate rotate through the letterhead's list by seed: French seeds 0, 1 and 2
    // give 20, 10 and 5.5.
    rates = {head.rates[static_cast<size_t>(seed) % head.rates.size()]};
  }
  if (variant == Variant::ZeroTax) rates = {0};

  // The day stops at 27 because the delivery date is one day later and must exist in February as
  // well.
  const int y = 2023 + dice.below(2), m = 1 + dice.below(11), d = 1 + dice.below(27);
  // Sets the English date form and, by being odd or even, which second date stands beside the
  // invoice date.
  const int style = seed + static_cast<int>(variantIndex);
  const bool credit = variant == Variant::CreditNote;
  QStringList lines;
  lines << QStringLiteral("# Atelier %1 %2").arg(language.toUpper()).arg(seed + 1)
        << QStringLiteral("Hauptweg 4 · 10115 Ort");
  lines << QString();
  const QString dateLabel =
      credit && language == QLatin1String("de") ? QStringLiteral("Gutschriftsdatum") : w.invoiceDate;
  const QString invoiceDate = dateLabel + QStringLiteral(": ") + invoiceDateText(head, y, m, d, style);
  const QString deliveryDate = w.deliveryDate + QStringLiteral(": ") + invoiceDateText(head, y, m, d + 1, style);
  // One month before the invoice; for January that is December of the year before.
  const QString orderDate =
      w.orderDate + QStringLiteral(": ") + invoiceDateText(head, m > 1 ? y : y - 1, m > 1 ? m - 1 : 12, d, style);
  // The delivery and order dates come before the invoice date on some letters.
  if (style % 2) {
    lines << QStringLiteral("Kunde 4711\t") + deliveryDate << QStringLiteral("Weg 3\t") + invoiceDate;
  } else {
    lines << QStringLiteral("Kunde 4711\t") + invoiceDate << QStringLiteral("Weg 3\t") + orderDate;
  }
  lines << QString() << QStringLiteral("# ") + (credit ? w.creditNote : w.invoice);

  std::vector<Cents> byRate(rates.size(), 0);
  // There is at least one item more than there are rates, and items take the rates in turn, so
  // every rate has a base and no tax line is empty.
  const int itemCount = static_cast<int>(rates.size()) + 1 + dice.below(3);
  for (int i = 0; i < itemCount; ++i) {
    const size_t r = static_cast<size_t>(i) % rates.size();
    const Cents amount = dice.price(1000, 90000);
    byRate[r] += amount;
    const QString rate = rates.size() > 1 ? rateText(rates[r], head.digits) + QStringLiteral(" %") : QString();
    // The minus of a credit note is printed here, but byRate has already taken the positive
    // amount.
    lines << QStringLiteral("Position %1\t\t%2\t%3").arg(i + 1).arg(rate, money(credit ? -amount : amount));
  }
  lines << QString();
  std::vector<std::pair<double, Cents>> taxLines;
  Cents gross = 0;
  if (variant == Variant::GrossPrices) {
    // The item prices contain the tax, so their sum is the gross and no net amount is printed.
    gross = byRate[0];
    taxLines.emplace_back(rates[0], includedTax(gross, rates[0]));
    lines << QStringLiteral("* ") + w.grossTotal + QStringLiteral("\t\t\t") + money(gross);
    lines << w.includedTax.arg(rateText(rates[0], head.digits)) + QStringLiteral("\t\t\t") + money(taxLines[0].second);
  } else {
    if (variant == Variant::Discount) {
      // Taken off before tax, so net, tax and gross all follow from the reduced base. This variant
      // has one rate, which is why the first entry is enough.
      const Cents discount = std::llround(byRate[0] * 0.1);
      lines << w.discount + QStringLiteral("\t\t\t") + money(-discount);
      byRate[0] -= discount;
    }
    Cents net = 0;
    for (Cents c : byRate) net += c;
    // Used for printing alone: the expected gross and tax of a credit note are positive, with the
    // credit flag telling the direction.
    const int sign = credit ? -1 : 1;
    lines << w.net + QStringLiteral("\t\t\t") + money(sign * net);
    gross = net;
    if (variant == Variant::TaxTable) lines << QStringLiteral("\t%1\t%2\t%3").arg(w.tableBase, w.tableRate, w.tableTax);
    for (size_t r = 0; r < rates.size(); ++r) {
      const Cents tax = taxOf(byRate[r], rates[r]);
      taxLines.emplace_back(rates[r], tax);
      gross += tax;
      if (variant == Variant::TaxTable) {
        // The rate stands without a percent sign, so just the column heading tells it from an
        // amount.
        lines << QStringLiteral("\t%1\t%2\t%3").arg(money(byRate[r]), rateText(rates[r], head.digits), money(tax));
        continue;
      }
      // With several rates the label itself contains an amount, the base, ahead of the tax in the
      // last column.
      const QString label = rates.size() > 1 ? w.taxOn.arg(rateText(rates[r], head.digits), money(sign * byRate[r]))
                                             : w.tax.arg(rateText(rates[r], head.digits));
      lines << label + QStringLiteral("\t\t\t") + money(sign * tax);
    }
    if (variant == Variant::TotalBelow) {
      lines << QStringLiteral("* ") + w.grandTotal << QStringLiteral("\t\t\t") + money(gross);
    } else {
      lines << QStringLiteral("* ") + (credit ? w.creditTotal : w.total) + QStringLiteral("\t\t\t") +
                   money(sign * gross);
    }
    if (variant == Variant::Prepayment) {
      // Half the gross, cut down to whole units: 12345 gives 6172, then 6100, which leaves 6245
      // due.
      const Cents paid = gross / 2 / 100 * 100;
      lines << w.prepayment + QStringLiteral("\t\t\t") + money(-paid);
      // This bold amount comes last but is not the expected gross, which stays the full total
      // before the deposit.
      lines << QStringLiteral("* ") + w.due + QStringLiteral("\t\t\t") + money(gross - paid);
    }
    if (variant == Variant::ZeroTax) lines << QString() << w.zeroNote;
  }
  // One month after the invoice date, printed at the end as another date that must not be taken
  // for it.
  lines << QString()
        << w.dueDate + QStringLiteral(": ") + invoiceDateText(head, m < 12 ? y : y + 1, m % 12 + 1, d, style);
  doc.invoiceMarkup = lines.join(QLatin1Char('\n'));

  doc.expected.date = dayNumber(y, m, d);
  doc.expected.gross = decimal(gross);
  doc.expected.credit = credit;
  setTaxes(doc.expected, taxLines);
  doc.expected.currency = head.currency;
  return doc;
}

}  // namespace

// Gives 192 documents: twelve receipts for each of seven tills, then 36 invoices for each of three
// languages, made of ten variants with three seeds and three variants turned two ways.
std::vector<GeneratedDocument> generatedCorpus() {
  std::vector<GeneratedDocument> corpus;
  for (const Till& till : tills()) {
    for (int n = 0; n < 12; ++n) corpus.push_back(receipt(till, n));
  }
  for (const char* language : {"de", "en", "fr"}) {
    for (Variant variant : kVariants) {
      for (int seed = 0; seed < 3; ++seed) corpus.push_back(invoice(QString::fromLatin1(language), variant, seed));
    }
    // Landscape scans and PDFs the scanner stored turned, shown upright through /Rotate.
    for (Variant variant : {Variant::OneRate, Variant::TwoRates, Variant::Prepayment}) {
      for (int rotate : {90, 270}) {
        // The seed is 1 for 90 and 3 for 270, so the first repeats the content of an upright
        // invoice and the second has its own.
        GeneratedDocument turned = invoice(QString::fromLatin1(language), variant, rotate / 90);
        // Without the suffix, the invoice turned by 90 would share its name with the upright one
        // of seed 1.
        turned.name += "-rotate-" + std::to_string(rotate);
        turned.rotate = rotate;
        corpus.push_back(std::move(turned));
      }
    }
  }
  return corpus;
}

}  // namespace qd::test
