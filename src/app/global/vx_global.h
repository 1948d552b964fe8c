// VXGlobal: the process-wide answers that import, the window's period menus and export
// share: the content types the import takes, the names of date periods and a period's
// title, and the default paper.
//
// Thread-safe: the values are made once, under one-time initialisers, and never change.

#ifndef QUILLDESK_APP_GLOBAL_VX_GLOBAL_H_
#define QUILLDESK_APP_GLOBAL_VX_GLOBAL_H_

#include <QDateTime>
#include <QList>
#include <QMimeType>
#include <QRectF>
#include <QStringList>
#include <map>

namespace qd {

class VXGlobal {
 public:
  static const VXGlobal& sharedObject();

  // The type identifiers of PDF, image, HTML, XML and the two mail message forms, in that order.
  const QStringList& supportedUTFileTypes() const;
  // The same types as MIME types, for file dialogs: "public.image" stands for every image
  // type the MIME database knows. The mail message form "emlx" has no MIME type in the
  // freedesktop database and is left out.
  QList<QMimeType> supportedUTTypes() const;

  // Months per period (1, 3, 4, 6) to the names of the periods of a year, in the locale of
  // the first call: month names, quarters, trimesters, semesters.
  const std::map<int, QStringList>& datePeriodNames() const;
  // "<period name> <year>" of the period of the date; stepMode must be 1, 3, 4 or 6 (another
  // one is a caller's error: a warning and the empty text).
  QString titleForDate(const QDateTime& date, int stepMode) const;

  // See default_paper.h.
  QRectF defaultPaperSize() const;

 private:
  VXGlobal();
  QStringList supportedUTFileTypes_;
};

// Period names of a year for a locale; the names of quarters, trimesters and semesters come
// from our own tables (English and German; other languages read English).
std::map<int, QStringList> datePeriodNamesFor(const QLocale& locale);

}  // namespace qd

#endif  // QUILLDESK_APP_GLOBAL_VX_GLOBAL_H_
