// Packages of the older format for the migration tests, written the way the old object store
// laid them out: one table "ZBASEENTITY" for the whole entity tree with a column per property
// ("Z" and the upper-case name, numbered when sibling entities share a name), entity numbers
// in "Z_PRIMARYKEY", join tables for the many-to-many relationships, plus "Settings.plist" and
// the stored files in "Documents/".

#ifndef QUILLDESK_TESTS_MIGRATION_OLD_LIBRARY_FIXTURE_H_
#define QUILLDESK_TESTS_MIGRATION_OLD_LIBRARY_FIXTURE_H_

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <QVariant>
#include <cstdint>
#include <map>
#include <optional>
#include <ostream>

struct sqlite3;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
QT_END_NAMESPACE

namespace qd::testing {

// Entity numbers in name order, as the old store gave them, or the other way round.
enum class EntityNumbering { alphabetical, reversed };

class OldLibraryFixture {
 public:
  explicit OldLibraryFixture(EntityNumbering numbering = EntityNumbering::alphabetical);
  ~OldLibraryFixture();

  QString path() const { return dir_.filePath(QStringLiteral("Old Books.quilldesk")); }
  QUrl url() const { return QUrl::fromLocalFile(path()); }
  QString folder() const { return dir_.path(); }

  // A record of the entity with values by property name (QString, integers, double, bool,
  // QDateTime as the store's date, QByteArray); its primary key.
  int64_t insert(const QString& entity, const std::map<QString, QVariant>& values);
  void link(const QString& relationship, int64_t document, int64_t target);  // "banks" or "tags"
  // A file below Documents/ named by a storage uid.
  void addStoredFile(const QString& uid, const QByteArray& bytes);
  void writeSettings(const QByteArray& plist);
  void execute(const QString& sql);
  // Closes the store; keepLog leaves the last writes in its write-ahead log, as a store
  // still open in the old application does.
  void close(bool keepLog = false);

  int entityNumber(const QString& entity) const { return numbers_.value(entity); }

 private:
  QString column(const QString& entity, const QString& property) const;

  QTemporaryDir dir_;
  sqlite3* db_ = nullptr;
  int64_t lastPk_ = 0;
  QHash<QString, int> numbers_;
  QHash<QString, QString> columns_;  // "entity.property" -> column
};

// A one-page PDF with the text on it, as a document of the old library.
QByteArray smallPdf(const QString& text);

// Every file below the folder with the SHA-256 of its bytes.
QHash<QString, QByteArray> fileHashes(const QString& folder);

}  // namespace qd::testing

#endif  // QUILLDESK_TESTS_MIGRATION_OLD_LIBRARY_FIXTURE_H_
