/*
 * Copies recognised values into a document record. A missing value mostly leaves its field alone,
 * but the ocr flag and the currency code are written every time.
 */
#include "import/module/import_populate.h"

#include "model/document_display_values.h"
#include "model/tax_details.h"

namespace qd {

void importPopulateDocWithInfo(const RecognisedValues& values, DocumentSchema& doc) {
  if (values.content) {
    doc.setValue(QStringLiteral("content"), *values.content);
    // New content without a fingerprint empties metaData, so no fingerprint of earlier content
    // stays beside it.
    doc.setValue(QStringLiteral("metaData"), values.senderFingerprint.value_or(QString()));
  }
  doc.setValue(QStringLiteral("ocr"), values.ocrFlag(doc.flag(QStringLiteral("ocr"))));
  if (values.date) setDayDate(doc, values.date);
  if (values.gross) doc.setValue(QStringLiteral("gross"), *values.gross);
  if (values.tax) doc.setValue(QStringLiteral("tax"), *values.tax);
  for (const RecognisedTaxLine& line : values.taxLines)
    qySetTaxDetailWithPercent(doc, line.rate.toDouble(), line.amount);
  if (values.iban) doc.setValue(QStringLiteral("iban"), *values.iban);
  doc.setQyCurrencyCode(values.currencyCode.value_or(DocumentSchema::defaultCurrencyCode()));
  // Only ever set, so a credit flag already on the record survives.
  if (values.credit) doc.setValue(QStringLiteral("credit"), true);
}

}  // namespace qd
