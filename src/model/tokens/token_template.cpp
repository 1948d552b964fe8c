/*
 * Turns a template and an object into one line of text or a file path. The four public functions
 * differ only in the rendering mode and in whether the template arrives ready or as serialised
 * text; all end in render. Serialised text first passes through a one-entry cache per thread.
 * Exceptions thrown while rendering are logged and give none, so one failing token costs the whole
 * text, not just its own part.
 */
#include "model/tokens/token_template.h"

#include <exception>

#include "model/tokens/ledra_data.h"
#include "platform/kit/file_names.h"
#include "platform/kit/log.h"

namespace qd {
namespace {

enum class Rendering { Text, FilePath };

void reportRenderingFailure(const QString& what, const char* operation) {
  LumoLog::shared().logFatal(what, __FILE__, operation, __LINE__, std::nullopt);
}

std::optional<QString> render(const KeyValueSource& object, const Template& elements, Rendering rendering,
                              const char* operation) {
  try {
    QString text;
    for (const TemplateElement& element : elements) {
      if (const QString* literal = std::get_if<QString>(&element)) {
        text += *literal;
        continue;
      }
      const TokenPtr& token = std::get<TokenPtr>(element);
      if (!token) continue;
      std::optional<QString> piece = token->transformedObject(object);
      if (!piece) continue;
      // Only token texts are sanitised; literals were appended unchanged above, which keeps their
      // "/" as folder separators.
      text += rendering == Rendering::FilePath ? sanitizedFileName(*piece, QStringLiteral("-")) : *piece;
    }
    // Runs on the joined text, so a token that printed nothing leaves no double blank: "Bill " +
    // nothing + " paid" becomes "Bill paid".
    text = text.simplified();
    if (text.isEmpty()) return std::nullopt;
    return text;
  } catch (const std::exception& e) {
    reportRenderingFailure(QString::fromUtf8(e.what()), operation);
  } catch (...) {
    reportRenderingFailure(QStringLiteral("unknown exception"), operation);
  }
  return std::nullopt;
}

// The template of the text rendered last on this thread: an export renders one template for
// every document, and reading the serialised text costs more than rendering it.
const std::optional<LedraData>& unserialized(const std::optional<QString>& templateText) {
  // Per thread, so no lock is needed. The returned reference points into this cache and holds only
  // until the next call on the same thread with another text.
  thread_local std::optional<QString> lastText;
  thread_local std::optional<LedraData> lastData;
  // A text that could not be read leaves lastData empty and is therefore read again on the next
  // call, even if it is the same.
  if (!lastData || lastText != templateText) {
    lastData = qyLedraDataUnserialize(templateText);
    lastText = templateText;
  }
  return lastData;
}

std::optional<QString> renderText(const KeyValueSource& object, const std::optional<QString>& templateText,
                                  Rendering rendering, const char* operation) {
  const std::optional<LedraData>& data = unserialized(templateText);
  if (!data) return std::nullopt;
  // The data may hold something other than a template; that is logged, whereas unreadable text
  // returns none above without a log entry here.
  const Template* elements = std::get_if<Template>(&*data);
  if (!elements) {
    reportRenderingFailure(QStringLiteral("the serialised text holds no template"), operation);
    return std::nullopt;
  }
  return render(object, *elements, rendering, operation);
}

}  // namespace

std::optional<QString> stringForObject(const KeyValueSource& object, const Template& elements) {
  return render(object, elements, Rendering::Text, __func__);
}

std::optional<QString> filePathForObject(const KeyValueSource& object, const Template& elements) {
  return render(object, elements, Rendering::FilePath, __func__);
}

std::optional<QString> stringForObject(const KeyValueSource& object, const std::optional<QString>& templateText) {
  return renderText(object, templateText, Rendering::Text, __func__);
}

std::optional<QString> filePathForObject(const KeyValueSource& object,
                                         const std::optional<QString>& templateText) {
  return renderText(object, templateText, Rendering::FilePath, __func__);
}

}  // namespace qd
