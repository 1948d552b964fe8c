// The dashboard's figures as one object: totals, the bar chart of credit, debit and profit
// per month (a span below 400 days) or per year, the taxes per currency, the category and
// contact groups of each side and every tag of the library. Handed to the page as the
// stable JSON text of this object, so equal figures always give equal text.
//
// A pure function of snapshots and labels: it runs on the dashboard's render queue and
// touches no record. The labels are localised on the main thread; amount and date texts
// come from the document services, which any thread may use.

#ifndef QUILLDESK_WINDOW_DASHBOARD_DASHBOARD_STATISTICS_H_
#define QUILLDESK_WINDOW_DASHBOARD_DASHBOARD_STATISTICS_H_

#include "platform/kit/value.h"
#include "window/dashboard/dashboard_document.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace qd {

struct DashboardLabels {
  ValueObject strings;     // the 13 texts the page shows, by their fixed English keys
  QStringList monthNames;  // 13 entries: the empty text, then "short-Jan" ... "short-Dec"
  QString months;          // the chart titles
  QString years;
  QString profit;          // "Profit:", in front of each bar's profit
  QString others;
  QString unassigned;

  // The localised texts; main thread.
  static DashboardLabels localized();
};

struct DashboardInput {
  QString title;
  QString locale;    // the identifier of the user's locale
  QString currency;  // the library currency code
  // The dashboard amount of a document: its net rather than its gross (lDashboardAmountsNet).
  bool amountsNet = false;
  DashboardLabels labels;
  std::vector<DashboardDocument> documents;  // the counted documents: bookings only
  std::vector<DashboardTag> tags;
};

// The 14-key statistics object; nothing once cancelled() (checked between steps) says so.
std::optional<Value> dashboardStatistics(const DashboardInput& input, const std::function<bool()>& cancelled = {});

// The tax text of documents: per foreign currency "<amount> <code><br>", the library
// currency's line in front ("<amount> <currency><br>") or, alone, its bare amount text; each
// amount is the credit documents' tax minus the others', negated with flipSign, and a zero
// one is left out. Codes that are not three letters show as "???".
QString dashboardTaxText(const std::vector<const DashboardDocument*>& documents, const QString& currency,
                         bool flipSign);

}  // namespace qd

#endif  // QUILLDESK_WINDOW_DASHBOARD_DASHBOARD_STATISTICS_H_
