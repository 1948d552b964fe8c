// Squeeze modes: named recipes for making the image of a scanned page smaller, the
// resolution it is reduced to and the JPEG quality it is encoded with. One process-wide
// list, three built-in modes until a stored list ("SqueezeModeDefinitions") replaces it.
//
// Modes are shared by reference (a page edit state holds its mode), and equal exactly when
// their ids are equal. The list is guarded by a lock; a mode's fields are not, so change
// a mode only while no other thread optimises with it.

#ifndef QUILLDESK_PDF_SMART_PDF_SQUEEZE_MODE_H_
#define QUILLDESK_PDF_SMART_PDF_SQUEEZE_MODE_H_

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/kit/value.h"

namespace qd {

class UserDefaults;

enum class SmartPDFSqueezeColors { colors, graytones, blackAndWhite };
enum class SmartPDFSqueezeMethod { best, original };
enum class SmartPDFSqueezePresetModes { strong, medium, low };

// The raw values, which are also the stored texts: the case names.
QString rawValue(SmartPDFSqueezeColors value);
QString rawValue(SmartPDFSqueezeMethod value);
QString rawValue(SmartPDFSqueezePresetModes value);
std::optional<SmartPDFSqueezeColors> squeezeColorsFromRawValue(const QString& text);
std::optional<SmartPDFSqueezeMethod> squeezeMethodFromRawValue(const QString& text);

class SmartPDFSqueezeMode;
using SmartPDFSqueezeModeList = std::vector<std::shared_ptr<SmartPDFSqueezeMode>>;

class SmartPDFSqueezeMode {
 public:
  SmartPDFSqueezeMode(int64_t dpi, int64_t quality, SmartPDFSqueezeColors colors,
                      SmartPDFSqueezeMethod method, QString id, QString title);

  const QString& id() const { return id_; }
  QString title;
  int64_t dpi;
  int64_t quality;  // percent; the encoder gets quality / 100
  SmartPDFSqueezeColors colors;
  SmartPDFSqueezeMethod method;

  // Equality is identity of the id; the other fields take no part.
  friend bool operator==(const SmartPDFSqueezeMode& a, const SmartPDFSqueezeMode& b) {
    return a.id_ == b.id_;
  }

  // The JSON object of the six keys "id", "title", "dpi", "quality", "colors", "method".
  Value encode() const;
  // None, with the reason in *error, unless all six keys are there with a value of their
  // kind (integers for dpi and quality, a case name for colors and method). Other keys
  // are ignored.
  static std::shared_ptr<SmartPDFSqueezeMode> decode(const Value& object, QString* error = nullptr);
  // A JSON array of mode objects, rejected whole when any element is bad.
  static std::optional<SmartPDFSqueezeModeList> decodeList(const QByteArray& json, QString* error = nullptr);

  // The current list; the first use makes the built-in one: "strong" (72 dpi, 25 %),
  // "medium" (144 dpi, 50 %), "low" (300 dpi, 75 %), all in colour with method best.
  static SmartPDFSqueezeModeList presets();
  static void setPresets(SmartPDFSqueezeModeList modes);
  // The first mode of the current list with exactly this id (letter case counts).
  static std::shared_ptr<SmartPDFSqueezeMode> preset(const QString& id);
  // Replaces the current list by the stored "SqueezeModeDefinitions" (JSON bytes) when
  // there are any. A list that does not decode is logged ("Squeeze mode read error: ")
  // and the current list stays. Part of the defaults set-up.
  static void readStoredDefinitions(const UserDefaults& defaults);

 private:
  QString id_;
};

}  // namespace qd

#endif  // QUILLDESK_PDF_SMART_PDF_SQUEEZE_MODE_H_
