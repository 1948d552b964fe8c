/*
 * Keeps the process-wide list of squeeze modes and converts modes to and from JSON values. At
 * set-up, readStoredDefinitions takes the stored bytes, decodeList parses them and has decode
 * check each element, and setPresets swaps the finished list in. Readers take a copy of the list
 * with presets or one shared mode with preset. Each access to the list goes through current and
 * holds its mutex, while the mode objects themselves are shared with the callers.
 */
#include "pdf/smart_pdf_squeeze_mode.h"

#include <QCoreApplication>
#include <array>
#include <mutex>

#include "foundation/json.h"
#include "foundation/logger.h"
#include "platform/kit/user_defaults.h"

namespace qd {

namespace {

// Each name stands at the index of its enumerator, as rawValue indexes by the enum's number and
// fromName casts the index back: graytones is 1, and so is "graytones". A new case needs its name
// at the same position. The names are also the stored texts, so renaming one makes stored lists
// that use it fail to decode.
constexpr std::array kColorsNames{"colors", "graytones", "blackAndWhite"};
constexpr std::array kMethodNames{"best", "original"};
constexpr std::array kPresetNames{"strong", "medium", "low"};

// The array's length bounds the loop, so the cast can only give a value that has a name. The
// comparison is exact, letter case included.
template <typename Enum, size_t N>
std::optional<Enum> fromName(const std::array<const char*, N>& names, const QString& text) {
  for (size_t i = 0; i < N; ++i) {
    if (text == QLatin1String(names[i])) return static_cast<Enum>(i);
  }
  return std::nullopt;
}

// The application's string table; the English key is the text without a translation.
QString localized(const char* key) { return QCoreApplication::translate("Localizable", key); }

SmartPDFSqueezeModeList builtInModes() {
  // The three modes differ only in id, title, resolution and quality; colours and method are fixed
  // here.
  auto mode = [](SmartPDFSqueezePresetModes id, const char* title, int64_t dpi, int64_t quality) {
    return std::make_shared<SmartPDFSqueezeMode>(dpi, quality, SmartPDFSqueezeColors::colors,
                                                 SmartPDFSqueezeMethod::best, rawValue(id), localized(title));
  };
  return {mode(SmartPDFSqueezePresetModes::strong, "Strong Compression", 72, 25),
          mode(SmartPDFSqueezePresetModes::medium, "Medium Compression", 144, 50),
          mode(SmartPDFSqueezePresetModes::low, "Low Compression", 300, 75)};
}

struct CurrentList {
  std::mutex mutex;
  SmartPDFSqueezeModeList modes = builtInModes();
};

// The list is built on the first call, not at program start, so the built-in titles are translated
// with the translator installed at that moment. A later change of language leaves them as they
// are.
CurrentList& current() {
  static CurrentList list;  // made once, thread-safe
  return list;
}

// Tells a missing key from a value of the wrong kind, so the message in *error says which it was.
std::optional<QString> textField(const Value& object, const char* key, QString* error) {
  const Value& value = object[key];
  if (value.isString()) return value.toString();
  if (error)
    *error = value.isMissing() ? QStringLiteral("missing key \"%1\"").arg(key)
                               : QStringLiteral("\"%1\" is no string").arg(key);
  return std::nullopt;
}

// A number in quotes, such as "144", is refused as no integer: strings are not converted.
std::optional<int64_t> integerField(const Value& object, const char* key, QString* error) {
  const Value& value = object[key];
  // Integers also when written with a zero fraction (144.0), as JSON readers take them.
  if (value.isInt() || ((value.isDecimal() || value.isDouble()) && value.asInt())) return value.asInt();
  if (error)
    *error = value.isMissing() ? QStringLiteral("missing key \"%1\"").arg(key)
                               : QStringLiteral("\"%1\" is no integer").arg(key);
  return std::nullopt;
}

}  // namespace

QString rawValue(SmartPDFSqueezeColors value) {
  return QLatin1String(kColorsNames[static_cast<size_t>(value)]);
}
QString rawValue(SmartPDFSqueezeMethod value) {
  return QLatin1String(kMethodNames[static_cast<size_t>(value)]);
}
QString rawValue(SmartPDFSqueezePresetModes value) {
  return QLatin1String(kPresetNames[static_cast<size_t>(value)]);
}

std::optional<SmartPDFSqueezeColors> squeezeColorsFromRawValue(const QString& text) {
  return fromName<SmartPDFSqueezeColors>(kColorsNames, text);
}

std::optional<SmartPDFSqueezeMethod> squeezeMethodFromRawValue(const QString& text) {
  return fromName<SmartPDFSqueezeMethod>(kMethodNames, text);
}

SmartPDFSqueezeMode::SmartPDFSqueezeMode(int64_t dpi, int64_t quality, SmartPDFSqueezeColors colors,
                                         SmartPDFSqueezeMethod method, QString id, QString title)
    : title(std::move(title)),
      dpi(dpi),
      quality(quality),
      colors(colors),
      method(method),
      id_(std::move(id)) {}

// Colours and method are written as case names, which is the form decode looks up, so an encoded
// mode can be read back.
Value SmartPDFSqueezeMode::encode() const {
  return Value{{"id", id_},
               {"title", title},
               {"dpi", dpi},
               {"quality", quality},
               {"colors", rawValue(colors)},
               {"method", rawValue(method)}};
}

// Checks the keys in a fixed order and stops at the first bad one, so *error names a single
// problem even when several fields are wrong.
std::shared_ptr<SmartPDFSqueezeMode> SmartPDFSqueezeMode::decode(const Value& object, QString* error) {
  if (!object.isObject()) {
    if (error) *error = QStringLiteral("a mode is no JSON object");
    return nullptr;
  }
  std::optional<QString> id = textField(object, "id", error);
  if (!id) return nullptr;
  std::optional<QString> title = textField(object, "title", error);
  if (!title) return nullptr;
  std::optional<int64_t> dpi = integerField(object, "dpi", error);
  if (!dpi) return nullptr;
  std::optional<int64_t> quality = integerField(object, "quality", error);
  if (!quality) return nullptr;
  std::optional<QString> colorsText = textField(object, "colors", error);
  if (!colorsText) return nullptr;
  std::optional<SmartPDFSqueezeColors> colors = squeezeColorsFromRawValue(*colorsText);
  if (!colors) {
    if (error) *error = QStringLiteral("\"colors\": no case named \"%1\"").arg(*colorsText);
    return nullptr;
  }
  std::optional<QString> methodText = textField(object, "method", error);
  if (!methodText) return nullptr;
  std::optional<SmartPDFSqueezeMethod> method = squeezeMethodFromRawValue(*methodText);
  if (!method) {
    if (error) *error = QStringLiteral("\"method\": no case named \"%1\"").arg(*methodText);
    return nullptr;
  }
  return std::make_shared<SmartPDFSqueezeMode>(*dpi, *quality, *colors, *method, *id, *title);
}

std::optional<SmartPDFSqueezeModeList> SmartPDFSqueezeMode::decodeList(const QByteArray& json,
                                                                       QString* error) {
  JSONParseError parseError;
  std::optional<Value> parsed = parseJSON(json, &parseError);
  if (!parsed || !parsed->isArray()) {
    // An empty result means the text was no JSON, and the parser's message is passed on; otherwise
    // it parsed, but to something other than an array.
    if (error) *error = parsed ? QStringLiteral("no JSON array") : parseError.message;
    return std::nullopt;
  }
  // An empty array is valid and gives an empty list, which readStoredDefinitions then installs in
  // place of the current one.
  SmartPDFSqueezeModeList modes;
  for (size_t i = 0; i < parsed->size(); ++i) {
    // Collected locally so that the index can go in front, counted from 0: a second element
    // without "dpi" gives: element 1: missing key "dpi".
    QString reason;
    std::shared_ptr<SmartPDFSqueezeMode> mode = decode(parsed->at(i), &reason);
    if (!mode) {
      if (error) *error = QStringLiteral("element %1: %2").arg(i).arg(reason);
      return std::nullopt;
    }
    modes.push_back(std::move(mode));
  }
  return modes;
}

// Returns a copy of the vector, so the caller can go through it without the lock while setPresets
// replaces the list. The copied pointers still lead to the same modes.
SmartPDFSqueezeModeList SmartPDFSqueezeMode::presets() {
  CurrentList& list = current();
  std::lock_guard lock(list.mutex);
  return list.modes;
}

// Modes of the replaced list live on as long as someone, such as a page edit state, still holds
// them.
void SmartPDFSqueezeMode::setPresets(SmartPDFSqueezeModeList modes) {
  CurrentList& list = current();
  std::lock_guard lock(list.mutex);
  list.modes = std::move(modes);
}

std::shared_ptr<SmartPDFSqueezeMode> SmartPDFSqueezeMode::preset(const QString& id) {
  CurrentList& list = current();
  std::lock_guard lock(list.mutex);
  // Decoding does not reject duplicate ids, so the order of the list decides which of two equal
  // ids is found.
  for (const std::shared_ptr<SmartPDFSqueezeMode>& mode : list.modes) {
    if (mode->id() == id) return mode;
  }
  return nullptr;
}

void SmartPDFSqueezeMode::readStoredDefinitions(const UserDefaults& defaults) {
  Value stored = defaults.value(QStringLiteral("SqueezeModeDefinitions"));
  // Bytes are kept as base64 text in the defaults file.
  QByteArray json =
      stored.isBytes() ? stored.toBytes() : QByteArray::fromBase64(stored.toString().toLatin1());
  // Nothing stored, or nothing in it, is a normal state: the current list stays and no warning is
  // logged.
  if (stored.isNone() || json.isEmpty()) return;
  QString error;
  std::optional<SmartPDFSqueezeModeList> modes = decodeList(json, &error);
  if (!modes) {
    LumoLogger::log().warn(QStringLiteral("Squeeze mode read error: ") + error);
    return;
  }
  // Reached only with a fully decoded list, so other threads see either the old list or the new
  // one, never a part.
  setPresets(std::move(*modes));
}

}  // namespace qd
