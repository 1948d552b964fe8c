// The tokens the template panes offer, and the templates a new library's shared settings
// start with (the panes' reset actions write them again).
//
// Titles are translated when a token is made. Thread-safe.

#ifndef QUILLDESK_MODEL_TOKENS_STANDARD_TOKENS_H_
#define QUILLDESK_MODEL_TOKENS_STANDARD_TOKENS_H_

#include "model/tokens/token_template.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace qd {

// Reference, Title, Date, Amount, Net, Tax, Currency, Contact, Category, Tags, Notes,
// Payment Date and Unique ID, all without option.
std::vector<TokenPtr> standardTokens();
// What the reference-number template offers: Counter and Current Date.
std::vector<TokenPtr> referenceTokens();
// The token of that English title from the two lists above; null for any other title.
TokenPtr makeStandardToken(const QString& title, const std::optional<QString>& option = {});

// The seven template settings: sTemplateExport, the four sTemplatePDF corners,
// sTemplateBankReason and sTemplateReference.
QStringList templateSettingKeys();
// The default template of one of them; empty for any other key.
Template defaultTemplate(const QString& settingKey);
// Its serialised text; the empty text for any other key.
QString defaultTemplateText(const QString& settingKey);

}  // namespace qd

#endif  // QUILLDESK_MODEL_TOKENS_STANDARD_TOKENS_H_
