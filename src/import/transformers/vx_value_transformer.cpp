/*
 * Creates transformers by class name from two tables of factories. One is fixed and holds the
 * built-in classes; the other is filled at run time and guarded by a mutex. A lookup tries the
 * registered table first, so a registration can take the place of a built-in class, and the caller
 * owns the instance it gets.
 */
#include "import/transformers/vx_value_transformer.h"

#include <QHash>
#include <functional>
#include <mutex>

#include "import/transformers/vx_date_transformers.h"
#include "import/transformers/vx_decimal_transformers.h"
#include "import/transformers/vx_text_transformers.h"

namespace qd {

namespace {

using Factory = std::function<std::unique_ptr<VXValueTransformer>()>;

// Ties a name to a factory for T. Nothing checks that the two agree, so a new table line must
// spell the class the same way twice.
template <typename T>
std::pair<QString, Factory> entry(const char* name) {
  return {QString::fromLatin1(name), [] { return std::make_unique<T>(); }};
}

// Built on the first call and not changed afterwards, so reading it needs no lock.
const QHash<QString, Factory>& factories() {
  static const QHash<QString, Factory> byName = {
      entry<VXRelativeDateTransformer>("VXRelativeDateTransformer"),
      entry<VXShortDateTransformer>("VXShortDateTransformer"),
      entry<VXLongDateTransformer>("VXLongDateTransformer"),
      entry<VXDecimalTransformer>("VXDecimalTransformer"),
      entry<VXExchangeTransformer>("VXExchangeTransformer"),
      entry<VXAmountTransformer>("VXAmountTransformer"),
      entry<VXAmountMagicTransformer>("VXAmountMagicTransformer"),
      entry<VXAmountDefaultCurrencyTransformer>("VXAmountDefaultCurrencyTransformer"),
      entry<VXPercentTransformer>("VXPercentTransformer"),
      entry<VXIBANTransformer>("VXIBANTransformer"),
      entry<VXUppercaseTransformer>("VXUppercaseTransformer"),
      entry<VXStringTransformer>("VXStringTransformer"),
      entry<VXIntegerNumberTransformer>("VXIntegerNumberTransformer"),
      entry<VXYESTransformer>("VXYESTransformer"),
      entry<VXNOTransformer>("VXNOTransformer"),
  };
  return byName;
}

// Must be held for as long as the table from registeredFactories, or an iterator into it, is in
// use.
std::mutex registeredMutex;
// Made on first use, so the table exists however early the first registration comes.
QHash<QString, Factory>& registeredFactories() {
  static QHash<QString, Factory> byName;
  return byName;
}

}  // namespace

std::unique_ptr<VXValueTransformer> valueTransformerForName(const QString& className) {
  {
    const std::lock_guard lock(registeredMutex);
    const auto registered = registeredFactories().constFind(className);
    // The factory runs with the mutex held, so it must not look up or register a transformer
    // itself: std::mutex is not recursive.
    if (registered != registeredFactories().cend()) return (*registered)();
  }
  const auto found = factories().constFind(className);
  return found == factories().cend() ? nullptr : (*found)();
}

void registerValueTransformer(const QString& className, Factory factory) {
  const std::lock_guard lock(registeredMutex);
  // Affects later lookups only; instances already handed out stay as they are.
  registeredFactories().insert(className, std::move(factory));
}

}  // namespace qd
