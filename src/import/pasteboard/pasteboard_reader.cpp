/*
 * Looks through pasteboard data for something to import and hands it to the library's import
 * module. Three sources are tried in turn: a representation that makes new documents, then the URL
 * list, then promised files, which reach the import through a callback. The first source that
 * takes the data ends the search, so content offered in several forms is not imported once for
 * each. A reader's true therefore means "taken", even if nothing was imported. One session in
 * manual mode serves the whole call, except for GrandTotal records, which get their own.
 */
#include "import/pasteboard/pasteboard_reader.h"

#include "foundation/uid.h"

#include "foundation/logger.h"
#include "import/module/vx_import.h"
#include "import/pasteboard/grand_total_import.h"
#include "import/pasteboard/pasteboard_types.h"
#include "import/pasteboard/recent_imports.h"
#include "import/pasteboard/promised_file_intake.h"
#include "library/property_list.h"
#include "library/vx_ledra_library.h"
#include "library/window/vx_library_window.h"

#include <charconv>
#include <cmath>

namespace qd {
namespace {

// Gives nothing both for an absent format and for unreadable data; only the second is logged.
std::optional<Value> propertyListOf(const QMimeData& data, const QString& format) {
  if (!data.hasFormat(format)) return std::nullopt;
  QString error;
  std::optional<Value> plist = readPropertyList(data.data(format), &error);
  if (!plist) LumoLogger::log().warn(QStringLiteral("Pasteboard: %1 is no property list: %2").arg(format, error));
  return plist;
}

// Own items of another library are imported; those of this opening only count as taken.
bool readOwnItems(const QMimeData& data, VXLedraLibrary& library, VXImport& import, const VXImportSessionPtr& session) {
  if (!data.hasFormat(kOwnPasteboardType3)) return false;
  const std::optional<Value> object = decodeOwnItem(data.data(kOwnPasteboardType3));
  if (!object) {
    LumoLogger::log().warn(QStringLiteral("Pasteboard: the item of %1 is no JSON object").arg(kOwnPasteboardType3));
    // Unreadable data leaves the item to the other representations, whereas the returns of true
    // below end the search without an import.
    return false;
  }
  LumoLogger::log().info(QStringLiteral("Pasteboard from Ledra: ") + describeForLog(*object));
  const Value& id = (*object)[QStringLiteral("id")];
  const Value& items = (*object)[QStringLiteral("items")];
  // The uid comparison keeps items copied from this library from being imported into it again.
  if (!id.isString() || !items.isArray() || id.toString() == library.uid()) return true;
  for (const Value& item : items.toArray())
    if (!item.isObject()) return true;
  import.addImportWithJSON(items, session);
  return true;
}

// Every transaction is checked before the first is imported. A false after some imports would let
// the same item be read again in another format.
bool readMoneyMoney(const QMimeData& data, VXImport& import, const VXImportSessionPtr& session) {
  const std::optional<Value> plist = propertyListOf(data, kMoneyMoneyPasteboardType);
  if (!plist || !plist->isObject()) return false;
  const Value& transactions = (*plist)[QStringLiteral("transactions")];
  if (!transactions.isArray()) return false;
  for (const Value& transaction : transactions.toArray())
    if (!transaction.isObject()) return false;
  // From here on the item counts as taken, even if each transaction is skipped for want of a
  // numeric amount.
  for (const Value& transaction : transactions.toArray()) {
    if (std::optional<Value> json = moneyMoneyDocumentJSON(transaction))
      import.addImportWithJSON(*json, session);
    else
      LumoLogger::log().info(QStringLiteral("Pasteboard: MoneyMoney transaction skipped: ") + describeForLog(transaction));
  }
  return true;
}

// The representations of the item that make new documents, in their order.
bool readItem(const QMimeData& data, VXLedraLibrary& library, VXImport& import, const VXImportSessionPtr& session) {
  // The order matters: structured records come before PDF and pictures, because an item may carry
  // several of these and only the first match is used.
  if (readOwnItems(data, library, import, session)) return true;
  if (std::optional<Value> records = propertyListOf(data, kGrandTotalPasteboardType)) {
    // The session is not passed on, so importFromGrandTotal makes one for these records.
    importFromGrandTotal(import, *records);
    return true;
  }
  if (readMoneyMoney(data, import, session)) return true;
  if (data.hasFormat(kPdfFormat)) {
    import.addImportWithData(data.data(kPdfFormat), kPdfFormat, session);
    return true;
  }
  // A picture offered in both formats is imported once, as TIFF.
  for (const QString& image : {QStringLiteral("image/tiff"), QStringLiteral("image/png")}) {
    if (!data.hasFormat(image)) continue;
    import.addImportWithData(data.data(image), image, session);
    return true;
  }
  return false;
}

bool isWebAddress(const QUrl& url) {
  return (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) && !url.host().isEmpty();
}

// Each URL of the URI list is an item of its own.
bool readUrls(const QMimeData& data, VXImport& import, const VXImportSessionPtr& session,
              std::optional<ObjectId> existing) {
  bool handled = false;
  for (const QUrl& url : data.urls()) {
    // Unusable addresses are passed over without spoiling the rest; one usable address is enough
    // for true.
    if (!url.isValid() || (!url.isLocalFile() && !isWebAddress(url))) continue;
    if (existing)
      import.addImportFromURL(url, session, *existing);
    else
      import.addImportFromURL(url, session);
    handled = true;
  }
  return handled;
}

}  // namespace

QString float32Text(float value) {
  char buffer[64];
  const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
  // to_chars writes no terminating zero, so the length comes from the end pointer.
  QString text = QString::fromLatin1(buffer, result.ptr - buffer);
  if (std::isfinite(value) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
    text += QStringLiteral(".0");
  return text;
}

// Only a numeric amount is required. Its sign goes into isCredit and the gross is written without
// it: -12.5 gives "12.5" and false, and 0 counts as no credit.
std::optional<Value> moneyMoneyDocumentJSON(const Value& t) {
  if (t.size() == 0 || !t[QStringLiteral("amount")].isNumber()) return std::nullopt;
  const auto text = [&t](const char* key) { return t[key].isNone() ? Value(QString()) : t[key]; };
  const float amount = static_cast<float>(t[QStringLiteral("amount")].asDouble().value_or(0));
  const Value& id = t[QStringLiteral("id")];
  QString idText;
  if (id.isString()) idText = id.toString();
  else if (id.isNumber()) idText = id.asDecimal() ? id.asDecimal()->toString() : QString();
  // Document ids are uids of ours: the transaction's id stands behind one, the same each time.
  Value json{{QStringLiteral("id"), uidForName(QStringLiteral("MoneyMoney-") + idText)},
             {QStringLiteral("date"), text("bookingDate")},
             {QStringLiteral("datePayment"), text("valueDate")},
             {QStringLiteral("title"), text("purpose")},
             {QStringLiteral("notes"), text("comment")},
             {QStringLiteral("amountsOriginal"),
              Value{{QStringLiteral("gross"), float32Text(std::fabs(amount))}, {QStringLiteral("currency"), text("currency")}}},
             {QStringLiteral("iban"), text("accountNumber")},
             {QStringLiteral("isCredit"), Value(amount > 0)},
             {QStringLiteral("tags"), Value(ValueArray{Value{{QStringLiteral("title"), QStringLiteral("MoneyMoney")}}})}};
  if (t[QStringLiteral("name")].isString()) json.insert(QStringLiteral("contact"), t[QStringLiteral("name")]);
  if (t[QStringLiteral("category")].isString()) {
    // The category is a path split at backslashes, of which the last part is kept: "Car\Fuel"
    // gives "Fuel". Empty parts are skipped, so "Car\" gives "Car".
    const QStringList parts = t[QStringLiteral("category")].toString().split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    if (!parts.isEmpty()) json.insert(QStringLiteral("category"), parts.last());
  }
  return json;
}

// The existing document matters only for URLs and promised files, which are then imported into it;
// the representations handled by readItem make new documents regardless.
bool readPasteboard(const QMimeData& data, const std::shared_ptr<VXLedraLibrary>& library,
                    std::optional<ObjectId> existing) {
  if (!library) return false;
  const std::shared_ptr<VXImport> import = VXImport::of(*library);
  if (!import) return false;
  LumoLogger::log().info(QStringLiteral("Pasteboard item: ") + data.formats().join(QStringLiteral(", ")));
  auto session = std::make_shared<VXImportSession>();
  session->setManualMode(true);
  // The URLs are looked at only if readItem took nothing.
  if (readItem(data, *library, *import, session) || readUrls(data, *import, session, existing)) {
    selectRecentImports();
    return true;
  }
  // The callback may run after this function has returned. The weak pointer keeps it from
  // prolonging the import module's life, and files arriving once that is gone are dropped.
  std::weak_ptr<VXImport> weakImport = import;
  const bool awaiting = handlePromisedFiles(data, *library, [weakImport, session, existing](const QStringList& paths) {
    const std::shared_ptr<VXImport> import = weakImport.lock();
    if (!import) return;
    LumoLogger::log().info(QStringLiteral("Pasteboard file names: ") + paths.join(QStringLiteral(", ")));
    for (const QString& path : paths) {
      if (existing)
        import->addImportFromURL(QUrl::fromLocalFile(path), session, *existing);
      else
        import->addImportFromURL(QUrl::fromLocalFile(path), session);
    }
  });
  // True here means that files are awaited, not that any has been imported.
  if (awaiting) selectRecentImports();
  return awaiting;
}

// The installed reader names no existing document, so files and addresses coming through it are
// imported as new ones.
void installPasteboardReader() {
  setLibraryPasteboardReader([](const QMimeData& data, const std::shared_ptr<VXLedraLibrary>& library) {
    return readPasteboard(data, library);
  });
}

}  // namespace qd
