// The application's own pasteboard item type: the documents of a library instance, as a
// drag from the document list or a copy writes them and the sidebar's drop targets and
// paste read them. Each item is a dictionary {"type", "apiVersion", "creator",
// "creatorVersion", "id": the writing library instance's uid, "items": [{"id": a document
// uid}, ...]}. A MIME payload holds one item per dragged document; its data under
// kOwnPasteboardType is the JSON array of those item dictionaries (compact, keys sorted).
// Any thread.

#ifndef QUILLDESK_FOUNDATION_PASTEBOARD_ITEMS_H_
#define QUILLDESK_FOUNDATION_PASTEBOARD_ITEMS_H_

#include "platform/kit/value.h"

#include <QByteArray>
#include <QString>

namespace qd {

inline const QString kOwnPasteboardType = QStringLiteral("com.orvane.ledra.pasteboard.3");
inline const QString kOwnPasteboardType2 = QStringLiteral("com.orvane.ledra.pasteboard.2");
inline const QString kOwnPasteboardType1 = QStringLiteral("com.orvane.ledra.pasteboard");

QByteArray encodePasteboardItems(const ValueArray& items);
// The items of a payload; an empty list for data that is no JSON array. The elements are
// returned as they are: readers check their shape.
ValueArray decodePasteboardItems(const QByteArray& data);

}  // namespace qd

#endif  // QUILLDESK_FOUNDATION_PASTEBOARD_ITEMS_H_
