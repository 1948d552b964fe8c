/*
 * Loads translation tables and holds the one in use. embedded() finds the file of a language,
 * fromFile reads it and fromJSON turns it into entries, each passing failure up as an empty
 * optional. mainStringTable fills a single shared slot on first use, from the language that
 * preferredEmbeddedLanguage picks. A table set before that first use prevents the embedded one
 * from being loaded at all.
 */
#include "uikit/string_table.h"

#include <QDir>
#include <QFile>

#include "foundation/json.h"
#include "foundation/logger.h"

// Resources of a static library are linked in only when something references them.
static void initEmbeddedStringTables() { Q_INIT_RESOURCE(uikit_strings); }

namespace qd {

namespace {

const QString kEmbeddedFolder = QStringLiteral(":/strings");

std::optional<StringTable>& mainTableSlot() {
  static std::optional<StringTable> table;
  return table;
}

}  // namespace

std::optional<StringTable> StringTable::fromJSON(const QByteArray& utf8, QString* error) {
  JSONParseError parseError;
  const std::optional<Value> parsed = parseJSON(utf8, &parseError);
  if (!parsed || !parsed->isObject()) {
    if (error) {
      *error = parsed ? QStringLiteral("a string table must be a JSON object")
                      : QStringLiteral("unreadable JSON at byte %1: %2")
                            .arg(parseError.offset)
                            .arg(parseError.message);
    }
    return std::nullopt;
  }
  StringTable table;
  for (const auto& [key, translation] : parsed->toObject()) {
    if (translation.isString()) {
      table.entries_.insert(key, translation.toString());
    } else {
      // One bad entry does not cost the whole table; its key is then treated as untranslated.
      LumoLogger::log().warn(QStringLiteral("String table entry \"%1\" is no text; left out").arg(key));
    }
  }
  return table;
}

std::optional<StringTable> StringTable::fromFile(const QString& path, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    if (error) *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
    return std::nullopt;
  }
  QString parseError;
  std::optional<StringTable> table = fromJSON(file.readAll(), &parseError);
  // The path is added here because fromJSON knows only the bytes.
  if (!table && error) *error = QStringLiteral("%1: %2").arg(path, parseError);
  return table;
}

std::optional<StringTable> StringTable::embedded(const QString& language) {
  // Must precede the first look into the resource folder; otherwise an embedded language could
  // appear to be missing.
  initEmbeddedStringTables();
  const QString path = kEmbeddedFolder + QLatin1Char('/') + language + QStringLiteral(".json");
  // A language without a file is an ordinary outcome, while a file that exists but cannot be read
  // trips the assertion below.
  if (!QFile::exists(path)) return std::nullopt;
  QString error;
  std::optional<StringTable> table = fromFile(path, &error);
  QD_SOFT_ASSERT_MSG(table.has_value(), error);
  return table;
}

QStringList StringTable::embeddedLanguages() {
  initEmbeddedStringTables();
  QStringList languages;
  for (const QString& name :
       QDir(kEmbeddedFolder).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
    // Cuts off ".json": "de.json" gives "de".
    languages << name.chopped(5);
  }
  return languages;
}

QString preferredEmbeddedLanguage(const QStringList& uiLanguages) {
  const QStringList available = StringTable::embeddedLanguages();
  for (const QString& wanted : uiLanguages) {
    // "de-DE" and "de_DE" both become "de". Table files must therefore be named by the lower-case
    // language part alone to be found.
    const QString language = wanted.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0).toLower();
    // The user's order decides: for "fr-FR", "de-DE" with only German and English embedded, the
    // answer is "de".
    if (available.contains(language)) return language;
  }
  return QStringLiteral("en");
}

const StringTable& mainStringTable() {
  std::optional<StringTable>& table = mainTableSlot();
  // If no table can be loaded, an empty one fills the slot, so lookups return their fallbacks and
  // loading is not tried again.
  if (!table) table = StringTable::embedded(preferredEmbeddedLanguage()).value_or(StringTable());
  return *table;
}

void setMainStringTable(StringTable table) { mainTableSlot() = std::move(table); }

}  // namespace qd
