/*
 * Builds the default templates as encoded text. Each maker lists tokens and literal strings in the
 * order they are to appear, templateToken forms the tokens, and serializeTemplate turns the list
 * into JSON and then Base64.
 */
#include "library/new_library/default_templates.h"

#include "foundation/json.h"

namespace qd {

Value templateToken(const QString& className, const QString& title, const QString& key,
                    const QString& option) {
  ValueObject token{
      {QStringLiteral("class"), className}, {QStringLiteral("key"), key}, {QStringLiteral("title"), title}};
  // Without an option the entry is left out altogether, not stored as an empty string.
  if (!option.isEmpty()) token[QStringLiteral("option")] = option;
  return Value(std::move(token));
}

// Stable JSON makes equal templates give equal text, so the stored strings can be compared
// directly.
QString serializeTemplate(const ValueArray& elements) {
  const QByteArray json = stableJSONString(Value(elements)).toUtf8();
  // Ten bytes of JSON give 14 characters, where padding would make it 16.
  return QString::fromLatin1(json.toBase64(QByteArray::OmitTrailingEquals));
}

namespace {

// Token titles are stored as shown when the token was made, in English, like the standard tokens.
Value titleToken() {
  return templateToken(QStringLiteral("VXToken"), QStringLiteral("Title"), QStringLiteral("title"));
}
// Used by both the export and the date template, so a change here alters both.
Value isoDateToken() {
  return templateToken(QStringLiteral("VXTokenDate"), QStringLiteral("Date"), QStringLiteral("date"),
                       QStringLiteral("iso"));
}

}  // namespace

QString makeDefaultTitleTemplate() { return serializeTemplate({titleToken()}); }

// Seven elements: four tokens with three plain strings between them. The plain strings are stored
// as they are, without a token object.
QString makeDefaultExportTemplate() {
  const QString dash = QStringLiteral("-");
  return serializeTemplate(
      {templateToken(QStringLiteral("VXToken"), QStringLiteral("Category"), QStringLiteral("category")),
       QStringLiteral("/"), isoDateToken(), dash,
       templateToken(QStringLiteral("VXToken"), QStringLiteral("Contact"), QStringLiteral("contact")), dash,
       templateToken(QStringLiteral("VXTokenUID"), QStringLiteral("Unique ID"), QStringLiteral("uid"),
                     QStringLiteral("short"))});
}

// The shown title and the key differ here: "Amount" is the label, "gross" is the key.
QString makeDefaultAmountTemplate() {
  return serializeTemplate(
      {templateToken(QStringLiteral("VXTokenAmount"), QStringLiteral("Amount"), QStringLiteral("gross"))});
}

QString makeDefaultReferenceNameTemplate() {
  return serializeTemplate(
      {templateToken(QStringLiteral("VXToken"), QStringLiteral("Reference"), QStringLiteral("name"))});
}

QString makeDefaultDateTemplate() { return serializeTemplate({isoDateToken()}); }

QString makeDefaultCounterTemplate() {
  return serializeTemplate({templateToken(QStringLiteral("VXTokenCounter"), QStringLiteral("Counter"),
                                          QStringLiteral("counter"))});
}

}  // namespace qd
