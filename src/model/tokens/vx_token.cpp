/*
 * Implements the plain token and the machinery its kinds share. Rendering goes from
 * transformedObject, which reads the aliased key path, to the virtual stringForValue, which prints
 * the value with the token's option. The menu side builds on the virtual options and sampleValue,
 * so a kind that overrides these gets its menu items and display text from here. A menu choice
 * comes back through doHandleMenu, which updates the token first, then the field, then the bound
 * record.
 */
#include "model/tokens/vx_token.h"

#include <QHash>

#include "model/interface_texts.h"
#include "model/tokens/ledra_data.h"
#include "model/tokens/token_field.h"
#include "model/tokens/token_sample.h"
#include "model/tokens/value_key_path_source.h"
#include "platform/kit/serial_queue.h"
#include "platform/kit/value_text.h"

namespace qd {

QString translatedText(const QString& key) { return interfaceText(key).value_or(key); }

VXToken::VXToken(const QString& title, const std::optional<QString>& key, const std::optional<QString>& option)
    : title_(title), key_(key), option_(option) {}

QString VXToken::className() const { return QStringLiteral("VXToken"); }

// The accessors return copies taken under the lock, so a caller never holds a reference into a
// token that another thread is changing.
QString VXToken::title() const {
  std::lock_guard lock(mutex_);
  return title_;
}
std::optional<QString> VXToken::key() const {
  std::lock_guard lock(mutex_);
  return key_;
}
std::optional<QString> VXToken::option() const {
  std::lock_guard lock(mutex_);
  return option_;
}
void VXToken::setTitle(const QString& title) {
  std::lock_guard lock(mutex_);
  title_ = title;
}
void VXToken::setKey(const std::optional<QString>& key) {
  std::lock_guard lock(mutex_);
  key_ = key;
}
void VXToken::setOption(const std::optional<QString>& option) {
  std::lock_guard lock(mutex_);
  option_ = option;
}

// Goes through the archive form, so the copy has what the archive stores and starts without the
// delegate.
TokenPtr VXToken::copy() const {
  return tokenFromArchive(tokenArchive(*this));
}

QString VXToken::description() const {
  return QStringLiteral("<#%1 key=%2>").arg(title(), key().value_or(QStringLiteral("(null)")));
}

std::optional<std::vector<TokenOption>> VXToken::options() const { return std::nullopt; }

std::optional<QString> VXToken::stringForValue(const Value& value, const std::optional<QString>&) const {
  return toString(value);
}

QString VXToken::keyPathToRead() const {
  // Only a whole path is replaced: "contact.title" is read as "qyContactTitle", while a path not
  // listed, such as "contact.name", is read as it stands.
  static const QHash<QString, QString> aliases{
      {QStringLiteral("category"), QStringLiteral("qyCategoryTitle")},
      {QStringLiteral("category.title"), QStringLiteral("qyCategoryTitle")},
      {QStringLiteral("contact"), QStringLiteral("qyContactTitle")},
      {QStringLiteral("contact.title"), QStringLiteral("qyContactTitle")},
      {QStringLiteral("sender.title"), QStringLiteral("qyContactTitle")},
      {QStringLiteral("paymentDate"), QStringLiteral("qyPaymentDate")},
      {QStringLiteral("tags"), QStringLiteral("qyTags")},
  };
  const QString path = key().value_or(QString());
  return aliases.value(path, path);
}

// A token without key passes a null value on, which leaves it to the kind's stringForValue what to
// print.
std::optional<QString> VXToken::transformedObject(const KeyValueSource& object) const {
  const std::optional<QString> path = key();
  const Value value = path ? object.valueForKeyPath(keyPathToRead()) : Value();
  return stringForValue(value, option());
}

Value VXToken::sampleValue() const {
  const std::optional<QString> path = key();
  if (!path) return Value(title());
  return ValueKeyPathSource(Value(tokenSample())).valueForKeyPath(*path);
}

QString VXToken::sampleString() const {
  return transformedObject(ValueKeyPathSource(Value(tokenSample()))).value_or(description());
}

// Calls the virtual sampleValue and stringForValue, so a kind that builds its options with this
// must not call options() from either of them, or the calls would recurse without end. A sample
// that prints nothing just removes the "%@".
TokenOption VXToken::sampleFilledOption(const QString& id, const QString& titleFormat) const {
  QString title = translatedText(titleFormat);
  title.replace(QStringLiteral("%@"), stringForValue(sampleValue(), id).value_or(QString()));
  return {id, title};
}

QString VXToken::displayString() const {
  const std::optional<std::vector<TokenOption>> list = options();
  const std::optional<QString> chosen = option();
  if (list && chosen) {
    for (size_t i = 0; i < list->size(); ++i) {
      if ((*list)[i].id != *chosen) continue;
      // The first option is the default and adds nothing to the title: a date token set to "iso"
      // shows as "Date", one set to "year" as "Date (Year: 2024)".
      if (i == 0) break;
      // The two-argument form of arg fills both places in one pass, so a "%2" inside the token's
      // title stays as it is.
      return QStringLiteral("%1 (%2)").arg(title(), (*list)[i].title);
    }
  }
  return title();
}

bool VXToken::hasMenu() const {
  const std::optional<std::vector<TokenOption>> list = options();
  return list && !list->empty();
}

std::optional<std::vector<TokenMenuItem>> VXToken::menuItems() const {
  const std::optional<std::vector<TokenOption>> list = options();
  if (!list || list->size() < 2) return std::nullopt;
  const std::optional<QString> chosen = option();
  std::vector<TokenMenuItem> items;
  // A token without option gets no checked item, although it prints like the first one.
  for (const TokenOption& entry : *list) items.push_back({entry.title, entry.id, chosen && *chosen == entry.id});
  return items;
}

void VXToken::setDelegate(TokenField* field) { delegate_ = field ? TokenFieldRef(*field) : TokenFieldRef(); }

// The id is stored without a check against options(). It is set before the field is asked for its
// template, and it stays set when there is no field.
void VXToken::doHandleMenu(const QString& optionId) {
  setOption(optionId);
  TokenField* field = delegate();
  if (!field) return;
  // Copying a template copies its token pointers, not the tokens, so the new template shows the
  // same token with its new option.
  const Template elements = field->templateValue();
  field->setTemplateValue(Template(elements));
  const std::optional<TokenFieldBinding> binding = field->valueBinding();
  if (!binding || !binding->record) return;
  // The write holds the record and the template, not the field: it still happens when the
  // field goes away before the main thread runs it.
  postToMain([record = binding->record, keyPath = binding->keyPath, elements] {
    // The text is made when this runs, not when it is queued, so it carries the options the shared
    // tokens have by then.
    record->setValue(keyPath, Value(serializeTemplate(elements)));
  });
}

}  // namespace qd
