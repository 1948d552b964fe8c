// Reads what is dropped on or pasted into the library. The clipboard data is tried as, in
// this order: the own item format (ignored when it comes from this very opening of the
// library), GrandTotal invoice records, MoneyMoney transactions, PDF data, image data (PNG or
// TIFF), then each URL of its URI list: file URLs, and http(s) addresses with a host. When
// none applies it falls back to the intake of promised files. Whatever is taken is queued on
// the library's import module in one manual session, and the sidebar is asked to show the
// recent imports.
//
// Main thread.

#ifndef QUILLDESK_IMPORT_PASTEBOARD_PASTEBOARD_READER_H_
#define QUILLDESK_IMPORT_PASTEBOARD_PASTEBOARD_READER_H_

#include "platform/kit/value.h"
#include "platform/store/object_id.h"

#include <QMimeData>

#include <memory>
#include <optional>

namespace qd {

class VXLedraLibrary;

// True when something was taken or promised files are awaited. existing, when given,
// receives dropped files and URLs instead of new documents.
bool readPasteboard(const QMimeData& data, const std::shared_ptr<VXLedraLibrary>& library,
                    std::optional<ObjectId> existing = std::nullopt);
// Makes the library window read drops and pastes with readPasteboard.
void installPasteboardReader();

// The document JSON of one MoneyMoney transaction; nothing when it is empty or its
// "amount" is no number.
std::optional<Value> moneyMoneyDocumentJSON(const Value& transaction);
// The shortest text that reads back as the same 32-bit number, always with a point.
QString float32Text(float value);

}  // namespace qd

#endif  // QUILLDESK_IMPORT_PASTEBOARD_PASTEBOARD_READER_H_
