// Found elements: value candidates that the document viewer shows over a PDF page and the
// user can take over into the document with a click. VXFoundElement carries the found text
// and where it stands; VXFoundDate and VXFoundNumber add a typed value. The viewer tells the
// kinds apart by their class and derives further kinds (identifiers, IBANs) that add no
// fields.
//
// An element is archived into a keyed archive (a ValueObject) and restored from one.
// Plain mutable objects without locking: one thread at a time.

#ifndef QUILLDESK_IMPORT_PARSERS_VX_FOUND_ELEMENT_H_
#define QUILLDESK_IMPORT_PARSERS_VX_FOUND_ELEMENT_H_

#include <QDateTime>
#include <QRectF>
#include <QString>
#include <cstdint>

#include "platform/kit/decimal.h"
#include "platform/kit/value.h"

namespace qd {

class VXFoundElement {
 public:
  VXFoundElement() = default;
  explicit VXFoundElement(const QString& string) : string(string) {}
  // Restores the six fields of the base from archive; missing keys give 0, the zero
  // rectangle or none.
  explicit VXFoundElement(const ValueObject& archive);
  virtual ~VXFoundElement() = default;

  // The typed value of the kind; missing for the base and for kinds without a typed value.
  virtual Value value() const { return Value(); }
  virtual void encodeWithCoder(ValueObject& archive) const;

  int64_t page = 0;
  QString string;         // the found text; the value itself for identifiers and IBANs
  QString key;            // name of the value the element is a candidate for; null when none
  Value userInfo;         // free-form value of the creator
  ValueObject debugInfo;  // diagnostics; only amounts keep them in their archive
  QRectF bbox;            // where the element stands, in the coordinates of pageBox
  QRectF pageBox;
};

class VXFoundDate : public VXFoundElement {
 public:
  VXFoundDate() = default;
  explicit VXFoundDate(const QDateTime& date) : date(date) {}
  explicit VXFoundDate(const ValueObject& archive);

  Value value() const override { return Value(date); }
  void encodeWithCoder(ValueObject& archive) const override;
  // The date's description text ("2024-03-05 11:00:00 +0000").
  QString description() const;

  QDateTime date;
  QString dateString;  // the date as it was written; null when unknown
};

class VXFoundNumber : public VXFoundElement {
 public:
  // An amount of 0 with 0 places.
  VXFoundNumber() = default;
  // amountInteger is the amount's amountIntegerValue (platform/kit/amount_integer.h).
  VXFoundNumber(int64_t amountInteger, int64_t places)
      : decimalPlaces(static_cast<uint64_t>(places)), amountInteger_(amountInteger) {}
  // Restores the amount, numberString and debugInfo; decimalPlaces is not archived and
  // comes back as 0.
  explicit VXFoundNumber(const ValueObject& archive);

  int64_t integerValue() const { return amountInteger_; }
  Decimal decimalNumber() const;
  Value value() const override { return Value(decimalNumber()); }
  void encodeWithCoder(ValueObject& archive) const override;
  // The decimal number's text ("12.34").
  QString description() const { return decimalNumber().toString(); }

  QString numberString;  // the amount as it was written; null when unknown
  uint64_t decimalPlaces = 0;

 private:
  int64_t amountInteger_ = 0;
};

}  // namespace qd

#endif  // QUILLDESK_IMPORT_PARSERS_VX_FOUND_ELEMENT_H_
