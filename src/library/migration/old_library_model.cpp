/*
 * Holds the old object model as a fixed table and answers lookups by entity name. An entity lists
 * only its own properties and names its parent; oldEntityProperties follows the parent names
 * upward to assemble the full list. The store reader builds its SELECT statements from that list,
 * so a column named here that the store lacks makes the whole read of that entity fail.
 */
#include "library/migration/old_library_model.h"

namespace qd {

namespace {

using K = OldPropertyKind;

// Built on first use and not changed afterwards, so pointers to its elements stay valid until the
// program ends. Like-named properties of sibling entities sit in different columns, such as amount
// in ZAMOUNT for a document and in ZAMOUNT1 for a tax value.
const std::vector<OldEntityDescription>& entities() {
  static const std::vector<OldEntityDescription> kEntities{
      {QStringLiteral("BaseEntity"),
       {},
       {{"uid", "ZUID", K::text},
        {"title", "ZTITLE", K::text},
        {"name", "ZNAME", K::text},
        {"notes", "ZNOTES", K::text},
        {"archived", "ZARCHIVED", K::flag},
        {"dateCreated", "ZDATECREATED", K::date}},
       {}},
      {QStringLiteral("WorkspaceRelatedEntity"), QStringLiteral("BaseEntity"), {}, {}},
      {kOldCategoryEntity, QStringLiteral("WorkspaceRelatedEntity"), {}, {}},
      {kOldTagEntity, QStringLiteral("WorkspaceRelatedEntity"), {}, {}},
      {kOldSenderEntity, QStringLiteral("WorkspaceRelatedEntity"), {{"iban", "ZIBAN1", K::text}}, {}},
      {kOldBankEntity, QStringLiteral("WorkspaceRelatedEntity"), {{"iban", "ZIBAN", K::text}}, {}},
      {kOldDocumentEntity,
       QStringLiteral("WorkspaceRelatedEntity"),
       {{"gross", "ZGROSS", K::decimal},
        {"amount", "ZAMOUNT", K::decimal},
        {"tax", "ZTAX", K::decimal},
        {"exchangeRate", "ZEXCHANGERATE", K::decimal},
        {"currencyCode", "ZCURRENCYCODE", K::text},
        {"date", "ZDATE", K::date},
        {"paymentDate", "ZPAYMENTDATE", K::date},
        {"importGroupDate", "ZIMPORTGROUPDATE", K::date},
        {"credit", "ZCREDIT", K::flag},
        {"inbox", "ZINBOX", K::flag},
        {"busy", "ZBUSY", K::flag},
        {"ocr", "ZOCR", K::flag},
        {"confirmed", "ZCONFIRMED", K::flag},
        {"content", "ZCONTENT", K::text},
        {"reference", "ZREFERENCE1", K::text},
        {"metaData", "ZMETADATA", K::text},
        {"urlString", "ZURLSTRING", K::text},
        {"documentFile", "ZDOCUMENTFILE", K::toOne},
        {"originalFile", "ZORIGINALFILE", K::toOne},
        {"category", "ZCATEGORY", K::toOne},
        {"sender", "ZSENDER2", K::toOne}},
       {{"banks", kOldBankEntity}, {"tags", kOldTagEntity}}},
      {kOldFileEntity, QStringLiteral("WorkspaceRelatedEntity"), {{"storage", "ZSTORAGE", K::toOne}}, {}},
      {kOldFileStorageEntity,
       QStringLiteral("WorkspaceRelatedEntity"),
       {{"size", "ZSIZE1", K::integer}, {"uti", "ZUTI1", K::text}, {"extension", "ZEXTENSION", K::text}},
       {}},
      {kOldTaxValueEntity,
       QStringLiteral("WorkspaceRelatedEntity"),
       {{"percent", "ZPERCENT", K::decimal},
        {"amount", "ZAMOUNT1", K::decimal},
        {"document", "ZDOCUMENT2", K::toOne}},
       {}},
  };
  return kEntities;
}

}  // namespace

// The pointer belongs to the shared table and must not be freed. Null also ends the climb in
// oldEntityProperties, since the root's parent names no entity.
const OldEntityDescription* oldEntityDescription(const QString& name) {
  for (const OldEntityDescription& entity : entities()) {
    if (entity.name == name) return &entity;
  }
  return nullptr;
}

std::vector<OldProperty> oldEntityProperties(const QString& name) {
  std::vector<OldProperty> properties;
  for (const OldEntityDescription* entity = oldEntityDescription(name); entity;
       entity = oldEntityDescription(entity->parent)) {
    // The climb starts at the entity itself, so each parent's properties go in front. For
    // SenderEntity the list starts as iban, WorkspaceRelatedEntity adds nothing, and BaseEntity
    // makes it uid, title, name, notes, archived, dateCreated, iban.
    properties.insert(properties.begin(), entity->properties.begin(), entity->properties.end());
  }
  return properties;
}

}  // namespace qd
