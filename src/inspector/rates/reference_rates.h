// The built-in source of exchange rates, used while no rate service is set: the euro
// reference rates that the European Central Bank publishes every working day, as the
// latest day, the last 90 days and the whole history. Each file is fetched at most once a
// day per run; a day without publication (a weekend, a holiday) takes the last published
// day before it. The day's list comes out in the rate service's form with EUR as base, so a
// pair of other currencies gets the cross rate through the euro.
//
// Main thread only.

#ifndef QUILLDESK_INSPECTOR_RATES_REFERENCE_RATES_H_
#define QUILLDESK_INSPECTOR_RATES_REFERENCE_RATES_H_

#include <QByteArray>
#include <QDate>
#include <QMap>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace qd {

// Published day → its list in the rate service's form ("EUR\t1\nUSD\t1.0845\n…").
using ReferenceRateDays = QMap<QDate, QString>;

// The days of a reference-rate file; empty for anything else.
ReferenceRateDays parseReferenceRates(const QByteArray& xml);

struct ReferenceRateList {
  QString text;
  // The day is settled: it was published, or a later day was, or it lies in the past. A
  // list for today before its publication must not be kept as today's.
  bool settled = false;
};

class ReferenceRates {
 public:
  static ReferenceRates& shared();

  // The folder the three files are read from; tests point it at a loopback server.
  void setBaseUrlForTesting(const QUrl& base);
  // Forgets the fetched files (a new day, or a test).
  void reset();

  // Calls done with the list for the day, or nothing when no published day on or before
  // it is known; done may run at once.
  using Done = std::function<void(std::optional<ReferenceRateList>, QString failure)>;
  void listForDay(const QDate& day, Done done);

 private:
  ReferenceRates();
  struct Impl;
  Impl* impl_;
};

}  // namespace qd

#endif  // QUILLDESK_INSPECTOR_RATES_REFERENCE_RATES_H_
