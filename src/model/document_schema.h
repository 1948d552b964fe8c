// DocumentSchema: one document of a library. A document is a receipt (a booking with gross,
// tax, currency, payment date and direction) while `doctype` is unset, and a plain document
// (a contract, a letter) while `doctype` holds the uid of a document type. The booking values
// of a plain document stay stored but read as nothing through the qy properties, which the
// inspector, lists, templates and exports use.
//
// It names its contact and category by uid; the reference properties turn them into records
// of the document's own context.

#ifndef QUILLDESK_MODEL_DOCUMENT_SCHEMA_H_
#define QUILLDESK_MODEL_DOCUMENT_SCHEMA_H_

#include "model/base_schema.h"
#include "model/schema_classes.h"

#include <QLatin1String>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace qd {

// A member of a document JSON object whose value the document was filled without: `key` its
// path ("amountsOriginal.gross"), `reason` why, never the value itself (it may be any part
// of the document's contents, and the reason goes to the log).
struct JSONMemberLeftOut {
  QString key;
  QString reason;
  bool operator==(const JSONMemberLeftOut&) const = default;
};

class DocumentSchema : public SchemaClass<DocumentSchema> {
 public:
  static constexpr QLatin1String kEntityName{"DocumentSchema"};
  using SchemaClass::SchemaClass;

  static const PropertyTable& properties();
  const PropertyTable* propertyTable() const override { return &properties(); }

  // The base values, then the default currency of this moment and every flag false.
  void awakeFromInsert() override;
  // A new, unsaved document in the context.
  static std::shared_ptr<DocumentSchema> qyMakeDocumentSchemaWithMOC(ObjectContext& moc);

  // Kind. Making a record a plain document gives it the default document type of its
  // context (nothing without context); the booking values stay as they are.
  bool qyIsDocument() const { return text(QStringLiteral("doctype")).has_value(); }
  void setQyIsDocument(bool isDocument);
  bool qyReadIsReceipt() const { return !qyIsDocument(); }

  // Direction. Choosing credit or debit always makes the record a receipt.
  bool qyIsCredit() const { return flag(QStringLiteral("credit")); }
  void setQyIsCredit(bool credit);

  // Booking values: nothing for a plain document, whose stored values they leave alone.
  std::optional<bool> qyReadIsCredit() const;
  std::optional<QString> qyReadCurrencyCode() const;
  std::optional<QDateTime> qyPaymentDate() const;
  void setQyPaymentDate(const std::optional<QDateTime>& date);
  std::optional<Decimal> qyGross() const;
  void setQyGross(const std::optional<Decimal>& gross);
  std::optional<Decimal> qyReadNet() const;
  std::optional<Decimal> qyReadTax() const;

  // Gross minus tax: nothing without a gross or with a zero gross; the gross when the tax is
  // unset or zero.
  std::optional<Decimal> net() const;
  // Amounts for sums: negated for a debit (credit set and false), as they are otherwise.
  std::optional<Decimal> signedNet() const { return signedValue(net()); }
  std::optional<Decimal> signedTax() const { return signedValue(decimal(QStringLiteral("tax"))); }
  std::optional<Decimal> signedAmount() const { return signedValue(decimal(QStringLiteral("amount"))); }
  std::optional<Decimal> signedGross() const { return signedValue(decimal(QStringLiteral("gross"))); }

  // Currency.
  static QString defaultCurrencyCode();
  // The code is set and equal, case and all, to the default code.
  bool isDefaultCurrency() const;
  // Nothing for a plain document; "???" for a receipt without a code.
  std::optional<QString> currencyString() const;
  std::optional<QString> qyCurrencyCode() const { return text(QStringLiteral("currencyCode")); }
  // Normalises the code (aliases, upper case; nothing gives the default code), stores it and
  // asks for an exchange rate.
  void setQyCurrencyCode(const std::optional<QString>& code);
  // Stores the value with notification; then, for a stored document with unsaved changes
  // that is not busy and whose currency is set and not the default, asks the open library's
  // exchange-rate module for the rate of its day.
  void setExchangeRateRelatedPrimitiveValue(const Value& value, const QString& key);

  // References, looked up in the document's context among existing records (archived ones
  // included, deleted ones not).
  std::shared_ptr<ContactSchema> qyContact() const;
  std::shared_ptr<CategorySchema> qyCategory() const;
  std::optional<QString> qyContactTitle() const;
  std::optional<QString> qyCategoryTitle() const;
  // Finds the record of the entity with the cleaned title (ends trimmed, inner runs of white
  // space reduced to one blank; compared ignoring case and diacritics; archived records
  // count, deleted ones do not), or makes it, as one step per library: two imports naming the same new
  // contact make one record. In a main context the new record stays unsaved; from a child
  // context it is made and saved in the root context and returned as the child's object.
  // Null without context or for a title without characters. The document is not changed.
  BaseSchemaPtr qyAssignByTitleWithEntityName(const QString& entityName, const QString& title,
                                              const std::optional<QString>& uid) const;

  // Stored files: the main file (a PDF) and the file as received, named by asset URLs of
  // the current library (document_assets.cpp). A text that is no asset URL is logged and
  // stored all the same. File URLs are computed, not checked: a file still on its way from
  // another device has one too. Storing that fails leaves the previous URL.
  std::optional<QString> qyAsset() const { return text(QStringLiteral("asset")); }
  std::optional<QString> qyAssetOriginal() const { return text(QStringLiteral("assetOriginal")); }
  void setQyAsset(const std::optional<QString>& assetUrl);
  void setQyAssetOriginal(const std::optional<QString>& assetUrl);
  std::optional<QUrl> qyAssetFileUrl() const;
  std::optional<QUrl> qyAssetOriginalFileUrl() const;
  void qyAssetSetWithData(const QByteArray& data, const std::optional<QString>& name,
                          const std::optional<QString>& mime);
  void qyAssetOriginalSetWithData(const QByteArray& data, const std::optional<QString>& name,
                                  const std::optional<QString>& mime);
  // The file's bytes; nothing (logged when the file cannot be read) without one.
  std::optional<QByteArray> qyAssetData() const;
  std::optional<QByteArray> qyAssetOriginalData() const;
  // Copies the file to destination, which must not exist; failures are logged.
  void copyFileToPath(const QUrl& destination) const;
  void copyOriginalFileToPath(const QUrl& destination) const;
  // The usual extension of the original's MIME type: "bin" without a parsable original,
  // nothing for a type without known extension.
  std::optional<QString> qyAssetOriginalPathExtension() const;

  // The document JSON object, the one outward form of a document (document_json.cpp):
  // members without a value are left out, amounts are decimal texts, dates UTC texts with
  // milliseconds. A record without uid gets a fresh "id" that is not stored. The three
  // give the same object, which holds only texts, Booleans, integers, arrays and objects.
  Value toJSONObject() const;
  Value toDictionary() const { return toJSONObject(); }
  Value toPlistObject() const { return toJSONObject(); }
  // Fills this (fresh) record from a document JSON object member by member
  // (document_json_import.cpp): a member missing or of another form clears its attribute
  // or leaves related values as they are; category, contact and tags are found or made by
  // title; embedded files are copied into the library as new assets. Never reads "id" and
  // never saves. The answer lists the members that held a value it could not take, so an
  // import can say what its documents came in without.
  std::vector<JSONMemberLeftOut> fromJSONObject(const Value& object);

 private:
  std::optional<Decimal> signedValue(const std::optional<Decimal>& value) const;
};

}  // namespace qd

#endif  // QUILLDESK_MODEL_DOCUMENT_SCHEMA_H_
