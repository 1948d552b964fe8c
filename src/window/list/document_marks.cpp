/*
 * Reduces a document to a few plain values and decides from them which marks its row shows, at
 * what height and with which image. markValuesOf reads the record; marksFor and confirmedImageFor
 * then work on those values alone, with today passed in, so equal input gives equal output. Both
 * settle the unpaid list first, then duplicates and confirmation, and look at payment last.
 */
#include "window/list/document_marks.h"

#include "model/document_schema.h"
#include "window/sidebar/tree_object.h"

namespace qd {

namespace {

// Whole days from the document's day to today; a document without date counts as today's.
int ageInDays(const MarkValues& values, const QDate& today) { return values.date ? values.date->daysTo(today) : 0; }

// Both limits are inclusive: 10 days gives the plain image, 11 to 14 orange, 15 and more red. A
// document dated in the future has a negative age and also ends in the plain image.
QString unpaidImageForAge(int age) {
  if (age >= 15) return QStringLiteral("ListUnpaidRed");
  if (age >= 11) return QStringLiteral("ListUnpaidOrange");
  return QStringLiteral("ListUnpaid");
}

bool isUnconfirmed(const MarkValues& values) { return !values.confirmed.value_or(false); }

bool isDuplicateIn(const MarkValues& values, const std::optional<QString>& listUid) {
  return listUid == tree_uid::kRecent && values.statusCode == kDuplicateStatusCode;
}

}  // namespace

MarkValues markValuesOf(const DocumentSchema& document) {
  MarkValues values;
  values.star = document.flag(QStringLiteral("star"));
  const Value confirmed = document.value(QStringLiteral("confirmed"));
  // A value of another type leaves the field unset, which isUnconfirmed treats as not confirmed.
  if (confirmed.isBool()) values.confirmed = confirmed.toBool();
  const Value status = document.value(QStringLiteral("statusCode"));
  if (status.isInt()) values.statusCode = status.toInt();
  values.hasDoctype = document.qyIsDocument();
  values.hasPaymentDate = document.qyPaymentDate().has_value();
  const Value date = document.value(QStringLiteral("date"));
  // The moment is converted to local time before its day is taken, otherwise a time near midnight
  // could count for the neighbouring day.
  if (date.isDate()) values.date = date.toDate().toLocalTime().date();
  values.defaultCurrency = document.isDefaultCurrency();
  return values;
}

CellMarks marksFor(const MarkValues& values, const std::optional<QString>& listUid, bool showPayment,
                   const QDate& today) {
  CellMarks marks;
  marks.providerWidthInset = values.defaultCurrency ? 40 : 140;  // a foreign amount needs room
  if (listUid == tree_uid::kNotPaid) {
    // The node lists unpaid bookings only: neither settings nor document type are asked.
    const int age = ageInDays(values, today);
    marks.unpaid = Mark{true, kMarkUpperY, age < 2 ? QStringLiteral("ListUnpaid") : unpaidImageForAge(age)};
    // An age of 1 leaves dueDays unset; an age of 12 gives the orange image and dueDays 12.
    if (age >= 2) marks.dueDays = age;
    return marks;
  }
  const bool duplicate = isDuplicateIn(values, listUid);
  marks.star = Mark{values.star, kMarkSingleY, QString()};
  // With a star, attention goes to 31 and the star drops to 10; without one, attention stays at
  // 20. The early return keeps the unpaid mark off these rows.
  if (duplicate || isUnconfirmed(values)) {
    marks.attention =
        Mark{true, values.star ? kMarkUpperY : kMarkSingleY,
             duplicate ? QStringLiteral("ListDuplicate") : QStringLiteral("ListUnconfirmed")};
    if (values.star) marks.star.y = kMarkStarBelowY;
    return marks;
  }
  if (showPayment && !values.hasDoctype) {
    marks.unpaid = Mark{!values.hasPaymentDate, kMarkSingleY, QStringLiteral("ListUnpaid")};
    if (marks.unpaid.shown && values.star) {
      marks.unpaid.y = kMarkUpperY;
      marks.star.y = kMarkStarBelowY;
    }
  }
  return marks;
}

std::optional<QString> confirmedImageFor(const MarkValues& values, const std::optional<QString>& listUid,
                                         bool hasSettings, bool showPayment, const QDate& today) {
  if (listUid == tree_uid::kNotPaid) return unpaidImageForAge(ageInDays(values, today));
  const bool duplicate = isDuplicateIn(values, listUid);
  if (isUnconfirmed(values)) return duplicate ? QStringLiteral("ListDuplicate") : QStringLiteral("ListUnconfirmed");
  if (duplicate) return QStringLiteral("ListDuplicate");
  // Reached only by confirmed documents that do not count as duplicates.
  if (!hasSettings || !showPayment || values.hasDoctype || values.hasPaymentDate) return std::nullopt;
  return QStringLiteral("ListUnpaid");
}

}  // namespace qd
