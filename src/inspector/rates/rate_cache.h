// The process-wide cache of day rate lists, shared by every open library: a memory cache
// in front of one file per day ("xchange/<yyyy-MM-dd>" in the private support folder).
// Day files never expire; a later answer for the day replaces its file.
//
// Thread-safe: one lock guards the memory cache and the files, and files are written inside it.

#ifndef QUILLDESK_INSPECTOR_RATES_RATE_CACHE_H_
#define QUILLDESK_INSPECTOR_RATES_RATE_CACHE_H_

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace qd {

// "yyyy-MM-dd" of the local day the date falls on; today for an invalid date.
QString rateDayText(const QDateTime& date);

class RateCache {
 public:
  static RateCache& shared();

  // The file cache's folder, made when missing.
  static QString cacheFolder();

  // The day's list from memory, else from its file (then kept in memory); nothing when
  // neither holds a usable list.
  std::optional<QString> rates(const QString& dayText);
  // Keeps a list that holds rates, in memory and in the day's file; anything else is
  // dropped, so a broken answer never hides a later good one.
  bool store(const QString& dayText, const QByteArray& body);
  // Forgets the memory cache; the files stay (a new run reads them).
  void clearMemory();

 private:
  RateCache() = default;
  struct Impl;
  Impl& impl();
};

}  // namespace qd

#endif  // QUILLDESK_INSPECTOR_RATES_RATE_CACHE_H_
