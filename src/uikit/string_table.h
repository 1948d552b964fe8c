// StringTable: the translations of the interface texts into one language.
//
// Interface texts are written in English in the forms and the code; the English text is the
// key. Tables are JSON objects of English text to translation, one per language, embedded in
// the program (resources/strings/<language>.json). The main table is what localisation looks
// texts up in; it is chosen on first use from the user's interface languages.
//
// Main thread only, like all interface work.

#ifndef QUILLDESK_UIKIT_STRING_TABLE_H_
#define QUILLDESK_UIKIT_STRING_TABLE_H_

#include <QByteArray>
#include <QHash>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <optional>

namespace qd {

class StringTable {
 public:
  StringTable() = default;

  // Reads a JSON object of English text to translation. Nothing, with the reason in *error,
  // when the data is no JSON object; members whose value is not a text are left out, each
  // with a warning in the log.
  static std::optional<StringTable> fromJSON(const QByteArray& utf8, QString* error = nullptr);
  static std::optional<StringTable> fromFile(const QString& path, QString* error = nullptr);
  // The table embedded for a language ("en", "de"); nothing when the program has none.
  static std::optional<StringTable> embedded(const QString& language);
  static QStringList embeddedLanguages();

  // The translation of key, else fallback.
  QString lookup(const QString& key, const QString& fallback) const { return entries_.value(key, fallback); }
  qsizetype count() const { return entries_.size(); }

 private:
  QHash<QString, QString> entries_;
};

// The first of the interface languages ("de-DE", "de", ...) that has an embedded table,
// matched by its language part; "en" when none has.
QString preferredEmbeddedLanguage(const QStringList& uiLanguages = QLocale().uiLanguages());

// The table that localisation uses: the embedded one of preferredEmbeddedLanguage(), made on
// first use, until setMainStringTable replaces it (a language setting, tests).
const StringTable& mainStringTable();
void setMainStringTable(StringTable table);

}  // namespace qd

#endif  // QUILLDESK_UIKIT_STRING_TABLE_H_
