/*
 * Turns the snapshots of a DashboardInput into one Value tree: bars per period, a summary of each
 * side with its groups, the tags and the overall totals. dashboardStatistics drives it. It points
 * at the input's documents instead of copying them, spreads them over Buckets, splits them by side
 * and passes the parts to helpers that share only the input and a Texts formatter. Bars, groups
 * and tags carry their amounts both as values and as formatted text. The labels must be localised
 * beforehand, as the calculation only looks them up.
 */
#include "window/dashboard/dashboard_statistics.h"

#include "model/document_services.h"
#include "platform/kit/dates.h"
#include "uikit/localize.h"

#include <QCollator>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <map>

namespace qd {

namespace {

using Documents = std::vector<const DashboardDocument*>;

constexpr int kYearBucketsFromDays = 400;
constexpr size_t kGroupsShownAlone = 9;

// Fetches the document services once and holds them for as long as the calculation formats with
// them. An invalid date becomes an empty text.
class Texts {
 public:
  Texts() : services_(documentServices()) {}
  QString amount(const std::optional<Decimal>& value) const { return services_->formatAmount(value); }
  QString date(const QDateTime& value) const { return value.isValid() ? services_->formatShortDate(value) : QString(); }

 private:
  std::shared_ptr<const DocumentServices> services_;
};

// Adds up one optional field, chosen by member pointer. Documents without a value are skipped, so
// they count as nothing rather than making the total unknown.
Decimal sum(const Documents& documents, std::optional<Decimal> DashboardDocument::*field) {
  Decimal total;
  for (const DashboardDocument* document : documents)
    if (const auto& value = document->*field) total += *value;
  return total;
}

// sumNormalizedOfObj: the amounts in the library currency that the bars, groups and tags add up.
Decimal dashboardAmount(const Documents& documents, bool amountsNet) {
  return sum(documents, amountsNet ? &DashboardDocument::netNormalized : &DashboardDocument::amountNormalized);
}

// Returns a reference into the document, so the document must outlive the result. The choice of
// field has to match dashboardAmount, or groups and tags would add up something other than the
// bars.
const std::optional<Decimal>& dashboardAmountOf(const DashboardDocument& document, bool amountsNet) {
  return amountsNet ? document.netNormalized : document.amountNormalized;
}

struct Split {
  Documents credit;
  Documents debit;
};

// Each document lands on exactly one side and keeps its relative order, so the two counts add up
// to the whole.
Split splitByCredit(const Documents& documents) {
  Split split;
  for (const DashboardDocument* document : documents) (document->credit ? split.credit : split.debit).push_back(document);
  return split;
}

// Both dates are invalid when no document has a valid one; with a single dated document both are
// the same.
std::pair<QDateTime, QDateTime> dateSpan(const Documents& documents) {
  QDateTime earliest, latest;
  for (const DashboardDocument* document : documents) {
    const QDateTime& date = document->significantDate;
    if (!date.isValid()) continue;
    if (!earliest.isValid() || date < earliest) earliest = date;
    if (!latest.isValid() || date > latest) latest = date;
  }
  return {earliest, latest};
}

QString currencyShown(const std::optional<QString>& code) {
  static const QRegularExpression kCode(QStringLiteral("^[A-Z]{3}$"));
  return code && kCode.match(*code).hasMatch() ? *code : QStringLiteral("???");
}

// The months (or years) from the earliest to the latest significant date, each counting the
// documents whose period date lies in it, as the month and year ranges of the journal do.
class Buckets {
 public:
  Buckets(const std::pair<QDateTime, QDateTime>& span, const DashboardLabels& labels) {
    const auto& [earliest, latest] = span;
    if (!earliest.isValid()) {
      // One empty bucket, so that the chart always has a bar.
      labels_.push_back(Value(QString()));
      title_ = labels.months;
      return;
    }
    // Days are counted between local calendar dates, so the time of day does not shift the choice
    // between months and years.
    const qint64 days = std::abs(earliest.toLocalTime().date().daysTo(latest.toLocalTime().date()));
    // From 1 January 2023 to 4 February 2024 is 399 days and gives 14 month buckets; one day later
    // it is 400 and gives the two year buckets 2023 and 2024.
    years_ = days >= kYearBucketsFromDays;
    title_ = years_ ? labels.years : labels.months;
    const int first = index(earliest);
    const int last = index(latest);
    // One start more than there are labels, to close the last bucket. November 2023 has index 2023
    // * 12 + 10 = 24286 and January 2024 has 24288, so that span gets the starts of 24286 to 24289
    // but three labels.
    for (int bucket = first; bucket <= last + 1; ++bucket) starts_.push_back(start(bucket).toMSecsSinceEpoch());
    for (int bucket = first; bucket <= last; ++bucket) {
      // For 24286 the remainder is 10, so the name at position 11 is taken, November. Month labels
      // carry no year, so a span of more than twelve months repeats names.
      if (years_) labels_.push_back(Value(int64_t{bucket}));
      else labels_.push_back(Value(labels.monthNames.value((bucket % 12) + 1)));
    }
  }

  const QString& title() const { return title_; }
  const ValueArray& labels() const { return labels_; }
  size_t count() const { return labels_.size(); }

  // The bucket of each document's period date; documents without one, or outside, in none.
  // By the instants at which the buckets start: the local date of each document's instant
  // would ask the time zone (a file lookup) per document.
  std::vector<Documents> distribute(const Documents& documents) const {
    std::vector<Documents> buckets(count());
    // Without a significant date there are no starts, and the single empty bucket is returned as
    // it is.
    if (starts_.empty()) return buckets;
    for (const DashboardDocument* document : documents) {
      if (!document->periodDate.isValid()) continue;
      const qint64 instant = document->periodDate.toMSecsSinceEpoch();
      // The span comes from the significant dates, while the period date may be another one and
      // fall outside it. Such documents are missing from the bars but still count in the totals.
      // The end is exclusive: an instant equal to the last start belongs to no bucket.
      if (instant < starts_.front() || instant >= starts_.back()) continue;
      // Finds the first start after the instant; the bucket is the one before it, so a document
      // exactly at a start belongs to the bucket beginning there. The range check above keeps the
      // resulting index between 0 and count() - 1.
      const auto next = std::upper_bound(starts_.begin(), starts_.end(), instant);
      buckets[size_t(next - starts_.begin() - 1)].push_back(document);
    }
    return buckets;
  }

 private:
  // Years count as themselves, months from year 0 (month % 12 + 1 is the month number).
  int index(const QDateTime& date) const {
    return years_ ? yearOfCommonEra(date) : yearOfCommonEra(date) * 12 + monthOfYear(date) - 1;
  }
  // The first instant of a bucket, at the start of its first local day.
  QDateTime start(int bucket) const {
    // Reverses index(): 24286 / 12 is 2023 and 24286 % 12 + 1 is 11, hence 1 November 2023.
    return years_ ? dateWithYear(bucket, 1, 1) : dateWithYear(bucket / 12, bucket % 12 + 1, 1);
  }

  bool years_ = false;
  std::vector<qint64> starts_;  // of each bucket, then of the one after the last
  QString title_;
  ValueArray labels_;
};

// The mode is left out for a group listed in its own right; only the collected, repeated and
// unassigned entries carry one.
Value groupEntry(const QString& title, const Decimal& value, const Texts& texts, const QString& mode = {}) {
  Value entry{{"title", Value(title)}, {"value", Value(value)}, {"sum", Value(texts.amount(value))}};
  if (!mode.isEmpty()) entry.insert(QStringLiteral("mode"), Value(mode));
  return entry;
}

// The groups of a side by category or contact, largest first; from eleven groups on the
// ninth is followed by "Others" (the rest together) and the rest again as "next"; what no
// group holds ends the list as "Unassigned".
Value groupList(const Documents& side, std::optional<QString> DashboardDocument::*uid,
                std::optional<QString> DashboardDocument::*title, const Decimal& sideAmount,
                const DashboardInput& input, const Texts& texts) {
  struct Group {
    QString title;
    Decimal value;
  };
  QHash<QString, Group> groups;
  for (const DashboardDocument* document : side) {
    // A document without a uid joins no group. Its amount shows up later in the difference between
    // the side's amount and the total of the groups.
    if (!(document->*uid)) continue;
    auto at = groups.find(*(document->*uid));
    // The first document of a uid sets the group's title. The group exists even if none of its
    // documents has an amount, and is then listed with zero.
    if (at == groups.end()) at = groups.insert(*(document->*uid), Group{(document->*title).value_or(QString()), {}});
    if (const std::optional<Decimal>& amount = dashboardAmountOf(*document, input.amountsNet)) at->value += *amount;
  }
  struct Entry {
    Decimal value;
    QString uid;
    QString title;
  };
  std::vector<Entry> entries;
  entries.reserve(size_t(groups.size()));
  for (auto it = groups.cbegin(); it != groups.cend(); ++it) entries.push_back({it->value, it.key(), it->title});
  // Equal values in uid order.
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.uid < b.uid; });
  Decimal total;
  for (const Entry& entry : entries) total += entry.value;
  // QHash has no fixed iteration order, so the entries were first sorted by uid. A stable sort by
  // value keeps that order among equals, which makes the list the same on each run.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.value > b.value; });
  ValueArray list;
  // Ten groups are all listed alone, so "Others" stands for at least two. With eleven, nine are
  // followed by "Others" holding the tenth and eleventh together, then by these two again as
  // "next". Adding up the whole list would therefore count the tail twice.
  const bool tail = entries.size() >= kGroupsShownAlone + 2;
  for (size_t i = 0; i < entries.size() && (!tail || i < kGroupsShownAlone); ++i)
    list.push_back(groupEntry(entries[i].title, entries[i].value, texts));
  if (tail) {
    Decimal others;
    for (size_t i = kGroupsShownAlone; i < entries.size(); ++i) others += entries[i].value;
    list.push_back(groupEntry(input.labels.others, others, texts, QStringLiteral("others")));
    for (size_t i = kGroupsShownAlone; i < entries.size(); ++i)
      list.push_back(groupEntry(entries[i].title, entries[i].value, texts, QStringLiteral("next")));
  }
  // With a side amount of 100 and groups totalling 70, the entry shows 30. A difference of zero or
  // below adds no entry.
  if (sideAmount > total)
    list.push_back(groupEntry(input.labels.unassigned, sideAmount - total, texts, QStringLiteral("unassigned")));
  return Value(std::move(list));
}

// prepareItems:credit:
Value sideSummary(const Documents& side, bool credit, const DashboardInput& input, const Texts& texts) {
  const auto [earliest, latest] = dateSpan(side);
  const Decimal gross = sum(side, &DashboardDocument::amountNormalized);
  const Decimal net = sum(side, &DashboardDocument::netNormalized);
  // Follows the net switch, unlike gross and net above, which are both reported either way. The
  // groups add up the same field, so this is the amount their total has to be compared with.
  const Decimal amount = dashboardAmount(side, input.amountsNet);
  // The tax text counts debit tax as negative, so the debit side flips the sign: a debit tax of 19
  // is summed as -19 and shown as 19.
  return Value{
      {"minDate", Value(texts.date(earliest))},
      {"maxDate", Value(texts.date(latest))},
      {"gross", Value(texts.amount(gross))},
      {"net", Value(texts.amount(net))},
      {"grossValue", Value(gross)},
      {"netValue", Value(net)},
      {"tax", Value(dashboardTaxText(side, input.currency, !credit))},
      {"count", Value(int64_t(side.size()))},
      {"category", groupList(side, &DashboardDocument::categoryUid, &DashboardDocument::categoryTitle, amount, input,
                             texts)},
      {"contact", groupList(side, &DashboardDocument::contactUid, &DashboardDocument::contactTitle, amount, input,
                            texts)},
  };
}

// Revenue is credit minus debit and can be negative; a loss keeps the same profit label in front
// of its negative amount.
Value barEntry(const Documents& bucket, const DashboardInput& input, const Texts& texts) {
  const Split split = splitByCredit(bucket);
  const Decimal credit = dashboardAmount(split.credit, input.amountsNet);
  const Decimal debit = dashboardAmount(split.debit, input.amountsNet);
  const Decimal revenue = credit - debit;
  return Value{
      {"creditValue", Value(credit)},
      {"debitValue", Value(debit)},
      {"revenueValue", Value(revenue)},
      {"creditSum", Value(texts.amount(credit))},
      {"debitSum", Value(texts.amount(debit))},
      {"revenueTitle", Value(QStringLiteral("%1 %2").arg(input.labels.profit, texts.amount(revenue)))},
  };
}

// calculateTags: every tag, carried or not, by title in the locale's case-insensitive order.
Value tagList(const Documents& documents, const DashboardInput& input, const Texts& texts) {
  struct Sums {
    Decimal credit;
    Decimal debit;
  };
  QHash<QString, QStringList> uidsOfText;  // the stored lists repeat: each text is read once
  const auto uidsOf = [&](const DashboardDocument& document) {
    // Only a string can serve as the cache key; any other stored value goes straight to tagUids().
    if (!document.tagsJson.isString()) return document.tagUids();
    const QString text = document.tagsJson.toString();
    auto found = uidsOfText.constFind(text);
    if (found == uidsOfText.cend()) found = uidsOfText.insert(text, document.tagUids());
    return *found;
  };
  // A document adds its full amount to each tag it carries: 100 with two tags counts 100 under
  // both, so the tag values need not add up to the totals.
  QHash<QString, Sums> carrying;
  for (const DashboardDocument* document : documents) {
    const std::optional<Decimal>& amount = dashboardAmountOf(*document, input.amountsNet);
    if (!amount) continue;
    for (const QString& uid : uidsOf(*document)) (document->credit ? carrying[uid].credit : carrying[uid].debit) += *amount;
  }
  struct Entry {
    QString title;
    QString uid;
    Value value;
  };
  std::vector<Entry> entries;
  entries.reserve(input.tags.size());
  // The list follows the tag records, not the documents. A tag that no document carries gets zero
  // sums from value(), and a uid without a record here is not listed.
  for (const DashboardTag& tag : input.tags) {
    const Sums sums = carrying.value(tag.uid);
    const Decimal& credit = sums.credit;
    const Decimal& debit = sums.debit;
    const QString title = tag.title.value_or(QStringLiteral("?"));
    entries.push_back({title, tag.uid,
                       Value{{"title", Value(title)},
                             {"sum", Value(texts.amount(credit - debit))},
                             {"value", Value(credit - debit)},
                             {"creditSum", Value(texts.amount(credit))},
                             {"creditValue", Value(credit)},
                             {"debitSum", Value(texts.amount(debit))},
                             {"debitValue", Value(debit)}}});
  }
  QCollator collator{QLocale(input.locale)};
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
    const int order = collator.compare(a.title, b.title);
    // Titles that compare equal, such as "Food" and "food", are ordered by uid, so their order
    // does not depend on the input.
    return order != 0 ? order < 0 : a.uid < b.uid;
  });
  ValueArray list;
  list.reserve(entries.size());
  for (Entry& entry : entries) list.push_back(std::move(entry.value));
  return Value(std::move(list));
}

}  // namespace

DashboardLabels DashboardLabels::localized() {
  DashboardLabels labels;
  // The key under which the text is handed on, then the text to localise. They differ for "Net",
  // which is localised from "Subtotal".
  static const char* const kStrings[][2] = {
      {"Info", "Info"},
      {"Tax", "Tax"},
      {"Contacts (Credit)", "Contacts (Credit)"},
      {"Contacts (Debit)", "Contacts (Debit)"},
      {"Categories (Credit)", "Categories (Credit)"},
      {"Categories (Debit)", "Categories (Debit)"},
      {"Total", "Total"},
      {"Net", "Subtotal"},
      {"Credit", "Credit"},
      {"Debit", "Debit"},
      {"Combined", "Combined"},
      {"Unassigned", "Unassigned"},
      {"Tags", "Tags"},
  };
  for (const auto& [key, text] : kStrings)
    labels.strings.emplace(QString::fromLatin1(key), Value(localize(QString::fromLatin1(text))));
  static const char* const kMonths[] = {"short-Jan", "short-Feb", "short-Mar", "short-Apr", "short-May", "short-Jun",
                                        "short-Jul", "short-Aug", "short-Sep", "short-Oct", "short-Nov", "short-Dec"};
  // An empty name at position 0 lets the month number itself, 1 to 12, serve as the index.
  labels.monthNames << QString();
  for (const char* month : kMonths) labels.monthNames << localize(QString::fromLatin1(month));
  labels.months = localize(QStringLiteral("Months"));
  labels.years = localize(QStringLiteral("Years"));
  labels.profit = localize(QStringLiteral("Profit:"));
  labels.others = localize(QStringLiteral("Others"));
  labels.unassigned = localize(QStringLiteral("Unassigned"));
  return labels;
}

// Taxes are in each document's own currency and are not converted, so they are netted per code.
// With EUR as the library currency, 19 credit and 7 debit tax in EUR give just "12"; with 5 USD
// credit tax as well, the text is "12 EUR<br>5 USD<br>", each number formatted by the services.
QString dashboardTaxText(const Documents& documents, const QString& currency, bool flipSign) {
  std::map<QString, Decimal> byCurrency;  // credit tax minus the others', per code shown
  QHash<QString, QString> shownOfCode;      // the documents' codes repeat: each is checked once
  const auto shownCode = [&](const std::optional<QString>& code) {
    // Comparing before the pattern check keeps the library's own code unchanged as a key, so the
    // lookup by currency at the end finds it.
    if (code == currency) return currency;
    if (!code) return currencyShown(code);
    auto found = shownOfCode.constFind(*code);
    if (found == shownOfCode.cend()) found = shownOfCode.insert(*code, currencyShown(code));
    return *found;
  };
  for (const DashboardDocument* document : documents) {
    if (!document->tax || document->tax->isZero()) continue;
    Decimal& difference = byCurrency[shownCode(document->currencyCode)];
    difference += document->credit ? *document->tax : -*document->tax;
  }
  const Texts texts;
  auto shown = [&](const Decimal& difference) { return texts.amount(flipSign ? -difference : difference); };
  QString text;
  // The map yields the foreign codes in sorted order. A currency whose credit and debit taxes
  // cancel out gets no line.
  for (const auto& [code, difference] : byCurrency)
    if (code != currency && !difference.isZero()) text += QStringLiteral("%1 %2<br>").arg(shown(difference), code);
  const auto own = byCurrency.find(currency);
  if (own != byCurrency.end() && !own->second.isZero())
    text = text.isEmpty() ? shown(own->second) : QStringLiteral("%1 %2<br>").arg(shown(own->second), currency) + text;
  return text;
}

// Gives nothing only when cancelled; an empty function never cancels. The check runs before each
// bar, after both sides and after the tags, so a sum already under way is finished first. An empty
// document list still yields the full structure, with one zero bar.
std::optional<Value> dashboardStatistics(const DashboardInput& input, const std::function<bool()>& cancelled) {
  auto stop = [&] { return cancelled && cancelled(); };
  const Texts texts;
  Documents counted;
  counted.reserve(input.documents.size());
  // The pointers lead into input.documents, which must stay unchanged until the function returns.
  for (const DashboardDocument& document : input.documents) counted.push_back(&document);

  const auto span = dateSpan(counted);
  const Buckets buckets(span, input.labels);
  ValueArray items;
  for (const Documents& bucket : buckets.distribute(counted)) {
    if (stop()) return std::nullopt;
    items.push_back(barEntry(bucket, input, texts));
  }
  const Split split = splitByCredit(counted);
  Value credit = sideSummary(split.credit, true, input, texts);
  Value debit = sideSummary(split.debit, false, input, texts);
  if (stop()) return std::nullopt;
  Value tags = tagList(counted, input, texts);
  if (stop()) return std::nullopt;
  // The overall gross and net add up the signed fields, whereas the sides use the unsigned ones.
  // The tax keeps its sign here, so more debit than credit tax shows as negative.
  return Value{
      {"title", Value(input.title)},
      {"locale", Value(input.locale)},
      {"currency", Value(input.currency)},
      {"strings", Value(input.labels.strings)},
      {"barChart", Value{{"title", Value(buckets.title())},
                         {"labels", Value(buckets.labels())},
                         {"items", Value(std::move(items))}}},
      {"minDate", Value(texts.date(span.first))},
      {"maxDate", Value(texts.date(span.second))},
      {"gross", Value(texts.amount(sum(counted, &DashboardDocument::signedAmountNormalized)))},
      {"net", Value(texts.amount(sum(counted, &DashboardDocument::signedNetNormalized)))},
      {"tax", Value(dashboardTaxText(counted, input.currency, false))},
      {"count", Value(int64_t(counted.size()))},
      {"credit", std::move(credit)},
      {"debit", std::move(debit)},
      {"tags", std::move(tags)},
  };
}

}  // namespace qd
