// The two older item records of dragged or copied documents, which the pasteboard writer
// puts beside the current document JSON so that receivers of an older version still get
// the values. Both are objects that stableJSONString writes: decimals as their plain text
// ("119.5"), dates as the writer's date text, and the empty text for every missing value
// except the document's uid, which is null without one.
//
// The builders read the document, its contact, category and tags and change nothing. Main
// thread, with records of the main context, like the pasteboard writer.

#ifndef QUILLDESK_MODEL_PASTEBOARD_RECORDS_H_
#define QUILLDESK_MODEL_PASTEBOARD_RECORDS_H_

#include "model/document_schema.h"
#include "platform/kit/value.h"

#include <memory>
#include <vector>

namespace qd {

// provider, providerUUID, category, categoryUUID, amounts {gross, currency} in the library's
// currency, documentAmounts {gross, tax, currency} of the document, date, note, url, uuid.
Value pasteboardRecordV1(const DocumentSchema& document);
// provider and category as {title, uuid}, amounts {net, tax, gross, currency, exchangeRate,
// original {net, gross, tax, currency, taxDetails}}, tags, payment {paid, date}, reference,
// date, note, url, uuid.
Value pasteboardRecordV2(const DocumentSchema& document);

// The bookings among the records (documents without document type), in their order.
std::vector<std::shared_ptr<DocumentSchema>> qyFilterLedra(const std::vector<RecordPtr>& records);

}  // namespace qd

#endif  // QUILLDESK_MODEL_PASTEBOARD_RECORDS_H_
