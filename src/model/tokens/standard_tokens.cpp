/*
 * Builds tokens and default templates from two fixed tables. A token is looked up by its English
 * title and translated only when make creates it, so the code can name tokens the same way in
 * every language. defaultTemplate composes its templates by those titles, and defaultTemplateText
 * turns them into the stored form.
 */
#include "model/tokens/standard_tokens.h"

#include "model/tokens/ledra_data.h"
#include "model/tokens/vx_token_kinds.h"

namespace qd {
namespace {

// The texts are converted as Latin-1, so entries have to stay within it. The title is both the
// lookup name and the source of the translation.
struct StandardToken {
  const char* title;
  const char* className;
  const char* key;
};

// standardTokens lists the entries in this order. makeStandardToken searches this table first, so
// a title repeated in kReferenceTokens would never be found there.
constexpr StandardToken kStandardTokens[] = {
    {"Reference", "VXToken", "name"},          {"Title", "VXToken", "title"},
    {"Date", "VXTokenDate", "date"},           {"Amount", "VXTokenAmount", "gross"},
    {"Net", "VXTokenNet", "net"},              {"Tax", "VXTokenTax", "tax"},
    {"Currency", "VXTokenCurrency", "currencyCode"}, {"Contact", "VXToken", "contact"},
    {"Category", "VXToken", "category"},       {"Tags", "VXTokenTags", "tags"},
    {"Notes", "VXToken", "notes"},             {"Payment Date", "VXTokenDate", "paymentDate"},
    {"Unique ID", "VXTokenUID", "uid"},
};

// "Current Date" shares its class with "Date" above; only the key, "today" instead of "date", sets
// them apart.
constexpr StandardToken kReferenceTokens[] = {
    {"Counter", "VXTokenCounter", "counter"},
    {"Current Date", "VXTokenDate", "today"},
};

// The class name must be one that makeToken knows, or the result is a null token.
TokenPtr make(const StandardToken& entry, const std::optional<QString>& option) {
  return makeToken(QString::fromLatin1(entry.className), translatedText(QString::fromLatin1(entry.title)),
                   QString::fromLatin1(entry.key), option);
}

// The length is deduced from the array, so a row added to a table needs no change here.
template <size_t N>
std::vector<TokenPtr> makeAll(const StandardToken (&entries)[N]) {
  std::vector<TokenPtr> tokens;
  for (const StandardToken& entry : entries) tokens.push_back(make(entry, std::nullopt));
  return tokens;
}

// Compares the untranslated title exactly: "Date" is found, "date" is not.
template <size_t N>
const StandardToken* find(const StandardToken (&entries)[N], const QString& title) {
  for (const StandardToken& entry : entries)
    if (title == QLatin1String(entry.title)) return &entry;
  return nullptr;
}

// The title has to stand in one of the tables; an unknown one yields an element with a null token,
// which would make the serialised template unreadable.
TemplateElement token(const char* title, const char* option = nullptr) {
  return makeStandardToken(QString::fromLatin1(title),
                           option ? std::optional(QString::fromLatin1(option)) : std::nullopt);
}

}  // namespace

std::vector<TokenPtr> standardTokens() { return makeAll(kStandardTokens); }
std::vector<TokenPtr> referenceTokens() { return makeAll(kReferenceTokens); }

TokenPtr makeStandardToken(const QString& title, const std::optional<QString>& option) {
  const StandardToken* entry = find(kStandardTokens, title);
  if (!entry) entry = find(kReferenceTokens, title);
  return entry ? make(*entry, option) : nullptr;
}

// Each key here has its branch in defaultTemplate; a key added without one would get an empty
// default.
QStringList templateSettingKeys() {
  return {QStringLiteral("sTemplateExport"),        QStringLiteral("sTemplatePDFTopLeft"),
          QStringLiteral("sTemplatePDFTopRight"),   QStringLiteral("sTemplatePDFBottomLeft"),
          QStringLiteral("sTemplatePDFBottomRight"), QStringLiteral("sTemplateBankReason"),
          QStringLiteral("sTemplateReference")};
}

Template defaultTemplate(const QString& settingKey) {
  if (settingKey == QLatin1String("sTemplateExport")) {
    const QString dash = QStringLiteral("-");
    return {token("Category"), QStringLiteral("/"), token("Date", "iso"), dash, token("Contact"), dash,
            token("Unique ID", "short")};
  }
  if (settingKey == QLatin1String("sTemplatePDFTopLeft")) return {token("Reference")};
  if (settingKey == QLatin1String("sTemplatePDFTopRight")) return {token("Date", "iso")};
  if (settingKey == QLatin1String("sTemplatePDFBottomLeft")) return {token("Title")};
  if (settingKey == QLatin1String("sTemplatePDFBottomRight")) return {token("Amount")};
  if (settingKey == QLatin1String("sTemplateBankReason")) return {token("Title")};
  if (settingKey == QLatin1String("sTemplateReference")) return {token("Counter")};
  return {};
}

// An empty template would serialise as "[]", giving the text "W10". Returning the empty text
// instead makes an unknown key read back as nothing.
QString defaultTemplateText(const QString& settingKey) {
  const Template elements = defaultTemplate(settingKey);
  return elements.empty() ? QString() : serializeTemplate(elements);
}

}  // namespace qd
