// A token of a template: it names a value of the rendered object by key path and says how to
// print it. VXToken itself is the plain kind; the other kinds (vx_token_kinds.h) override how
// a value is read, printed and offered.
//
// A token carries a title (the name a token field shows, translated when the token was made
// and kept as it was then), a key path and an option (the id of one of the kind's options;
// none means the kind's default). Tokens are small values: copy() gives an independent token.
//
// Thread-safe: title, key and option are read and written under the token's lock. Rendering
// reads the object and must run where the object may be read. The option menu (delegate and
// doHandleMenu) is main thread only.

#ifndef QUILLDESK_MODEL_TOKENS_VX_TOKEN_H_
#define QUILLDESK_MODEL_TOKENS_VX_TOKEN_H_

#include "model/tokens/token_field_ref.h"
#include "platform/kit/value.h"
#include "platform/store/predicate.h"

#include <QString>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace qd {

class VXToken;
using TokenPtr = std::shared_ptr<VXToken>;

struct TokenOption {
  QString id;     // the text stored as the token's option
  QString title;  // shown in the option menu, filled with the kind's sample where it has "%@"
};

// One entry of a token's option menu.
struct TokenMenuItem {
  QString title;
  QString id;
  bool checked = false;  // the token's current option
};

class VXToken {
 public:
  VXToken(const QString& title, const std::optional<QString>& key, const std::optional<QString>& option = {});
  virtual ~VXToken() = default;
  VXToken(const VXToken&) = delete;
  VXToken& operator=(const VXToken&) = delete;

  // The name under which archives store the kind.
  virtual QString className() const;

  QString title() const;
  std::optional<QString> key() const;
  std::optional<QString> option() const;
  void setTitle(const QString& title);
  void setKey(const std::optional<QString>& key);
  void setOption(const std::optional<QString>& option);

  // A deep copy of the same kind: the token serialised and read back.
  TokenPtr copy() const;
  // "<#title key=key>".
  QString description() const;

  // The kind's options in menu order; none for kinds without options.
  virtual std::optional<std::vector<TokenOption>> options() const;
  // The value printed with an option; none when the value prints nothing.
  virtual std::optional<QString> stringForValue(const Value& value, const std::optional<QString>& option) const;
  // The token's text for an object: the value at the (aliased) key printed with the token's
  // own option.
  virtual std::optional<QString> transformedObject(const KeyValueSource& object) const;

  // The value the option menu fills its titles with.
  virtual Value sampleValue() const;
  // transformedObject of the sample object, or description when that gives nothing.
  QString sampleString() const;
  // The title, followed by the chosen option's menu title in parentheses unless the option is
  // the kind's first (its default) or unknown.
  QString displayString() const;

  bool hasMenu() const;
  // One item per option, the current one checked; none for kinds with fewer than two options.
  std::optional<std::vector<TokenMenuItem>> menuItems() const;

  // The token field that last asked for this token's option menu, kept while that menu is in
  // use; null when none is kept or the field is gone. Never archived or copied.
  TokenField* delegate() const { return delegate_.get(); }
  // Null forgets the field.
  void setDelegate(TokenField* field);
  // Applies an option chosen in the menu: sets it, gives the delegate's field a new template
  // with the same elements (so it redraws this token), and when the field's value is bound,
  // queues on the main thread, after the current menu action, the write of that template's
  // serialised text to the bound record.
  void doHandleMenu(const QString& optionId);

 protected:
  // The key path read on the object: the key after alias replacement.
  QString keyPathToRead() const;
  // An option list entry whose title is the translated format filled with the sample value
  // printed with that option.
  TokenOption sampleFilledOption(const QString& id, const QString& titleFormat) const;

 private:
  mutable std::mutex mutex_;
  QString title_;                 // guarded by mutex_
  std::optional<QString> key_;     // guarded by mutex_
  std::optional<QString> option_;  // guarded by mutex_
  TokenFieldRef delegate_;         // main thread only
};

// The translation of an interface text, or the text itself.
QString translatedText(const QString& key);

}  // namespace qd

#endif  // QUILLDESK_MODEL_TOKENS_VX_TOKEN_H_
