// The state marks of a document row (star, attention, unpaid, the age in the unpaid list)
// and the state image of the table variant, as pure functions of the document's values, the
// list it is shown in, the library's payment setting and today. Positions are vertical
// origins from the row's bottom edge, in points, as the cell places its marks.

#ifndef QUILLDESK_WINDOW_LIST_DOCUMENT_MARKS_H_
#define QUILLDESK_WINDOW_LIST_DOCUMENT_MARKS_H_

#include <QDate>
#include <QString>

#include <cstdint>
#include <optional>

namespace qd {

class DocumentSchema;

inline constexpr int kMarkSingleY = 20;
inline constexpr int kMarkUpperY = 31;  // the other mark when two stand together
inline constexpr int kMarkStarBelowY = 10;  // the star when another mark stands with it
// The status code of a document an import met again.
inline constexpr int64_t kDuplicateStatusCode = 333;

struct MarkValues {
  bool star = false;
  std::optional<bool> confirmed;  // unset counts as unconfirmed
  std::optional<int64_t> statusCode;
  bool hasDoctype = false;  // a plain document, not a booking
  bool hasPaymentDate = false;
  std::optional<QDate> date;  // the local day of the document's date
  bool defaultCurrency = true;
};

struct Mark {
  bool shown = false;
  int y = kMarkSingleY;
  QString image;  // "ListUnconfirmed", "ListDuplicate", "ListUnpaid", "ListUnpaidOrange", "ListUnpaidRed"
};

struct CellMarks {
  Mark star;
  Mark attention;
  Mark unpaid;
  std::optional<int> dueDays;  // shown in the unpaid list from an age of 2 days
  int providerWidthInset = 40;  // the provider line is the row width minus this
};

MarkValues markValuesOf(const DocumentSchema& document);
// The cell's marks in the list of `listUid` (nothing: no node). `showPayment` is the library's
// sShowPayment (false without settings record).
CellMarks marksFor(const MarkValues& values, const std::optional<QString>& listUid, bool showPayment,
                   const QDate& today);
// The state image of the document in the library's current list; nothing for none.
// `hasSettings` is whether the library has its shared settings record.
std::optional<QString> confirmedImageFor(const MarkValues& values, const std::optional<QString>& listUid,
                                         bool hasSettings, bool showPayment, const QDate& today);

}  // namespace qd

#endif  // QUILLDESK_WINDOW_LIST_DOCUMENT_MARKS_H_
