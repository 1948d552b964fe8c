/*
 * Writes found elements into a keyed archive and restores them from one. The constructors read the
 * same keys that encodeWithCoder writes, so a key renamed on one side must be renamed on the
 * other. A derived kind lets the base handle the common fields first and then adds its own to the
 * same archive.
 */
#include "import/parsers/vx_found_element.h"

#include "platform/kit/amount_integer.h"
#include "platform/kit/date_description.h"

namespace qd {

namespace {

const Value& entry(const ValueObject& archive, const char* key) {
  // The result is a reference, so a missing key needs a value that outlives the call.
  static const Value kMissing;
  const auto found = archive.find(QString::fromLatin1(key));
  return found == archive.end() ? kMissing : found->second;
}

// A rectangle is archived as [x, y, width, height].
Value rectValue(const QRectF& rect) {
  return Value(ValueArray{rect.x(), rect.y(), rect.width(), rect.height()});
}

QRectF rectFromValue(const Value& value) {
  // Anything but an array of four gives the null rectangle; a member that is no number counts as
  // 0.
  if (value.size() != 4 || !value.isArray()) return QRectF();
  return QRectF(value.at(0).asDouble().value_or(0), value.at(1).asDouble().value_or(0),
                value.at(2).asDouble().value_or(0), value.at(3).asDouble().value_or(0));
}

// Absent objects are not written, as a keyed archive leaves out nil objects.
void encodeText(ValueObject& archive, const char* key, const QString& text) {
  // The test is for null, not for empty: an empty text that was set is still written.
  if (!text.isNull()) archive[QString::fromLatin1(key)] = text;
}

QString textFromValue(const Value& value) { return value.isString() ? value.toString() : QString(); }

}  // namespace

VXFoundElement::VXFoundElement(const ValueObject& archive)
    : page(entry(archive, "page").asInt().value_or(0)),
      string(textFromValue(entry(archive, "string"))),
      key(textFromValue(entry(archive, "key"))),
      userInfo(entry(archive, "userInfo")),
      bbox(rectFromValue(entry(archive, "bbox"))),
      pageBox(rectFromValue(entry(archive, "pageBox"))) {}

void VXFoundElement::encodeWithCoder(ValueObject& archive) const {
  archive[QStringLiteral("page")] = page;
  archive[QStringLiteral("pageBox")] = rectValue(pageBox);
  archive[QStringLiteral("bbox")] = rectValue(bbox);
  // A missing userInfo leaves no key, and entry then answers with a missing value on restoring.
  if (!userInfo.isMissing()) archive[QStringLiteral("userInfo")] = userInfo;
  encodeText(archive, "string", string);
  encodeText(archive, "key", key);
}

VXFoundDate::VXFoundDate(const ValueObject& archive)
    : VXFoundElement(archive),
      date(entry(archive, "date").toDate()),
      dateString(textFromValue(entry(archive, "dateString"))) {}

void VXFoundDate::encodeWithCoder(ValueObject& archive) const {
  VXFoundElement::encodeWithCoder(archive);
  if (date.isValid()) archive[QStringLiteral("date")] = date;
  encodeText(archive, "dateString", dateString);
}

QString VXFoundDate::description() const { return descriptionDate(date); }

VXFoundNumber::VXFoundNumber(const ValueObject& archive)
    : VXFoundElement(archive), amountInteger_(entry(archive, "value").asInt().value_or(0)) {
  numberString = textFromValue(entry(archive, "numberString"));
  // debugInfo is a member of the base, so it cannot stand in this class's initialiser list.
  debugInfo = entry(archive, "debugInfo").toObject();
}

// Derived from the integer at each call; decimalPlaces has no part in it.
Decimal VXFoundNumber::decimalNumber() const { return decimalNumberWithAmountInteger(amountInteger_); }

void VXFoundNumber::encodeWithCoder(ValueObject& archive) const {
  VXFoundElement::encodeWithCoder(archive);
  // The integer is archived rather than the decimal made from it, and the constructor reads it
  // back as an integer.
  archive[QStringLiteral("value")] = amountInteger_;
  encodeText(archive, "numberString", numberString);
  archive[QStringLiteral("debugInfo")] = debugInfo;
}

}  // namespace qd
