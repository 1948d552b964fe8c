/*
 * Builds packages of the older library format with plain SQLite calls, and offers helpers for file
 * contents and for comparing folders. The layout table drives it: the constructor derives the
 * entity numbers and the column names from it, keeps both in maps and creates the tables, and
 * insert() and link() look names up in these maps. Records, links and statements need the open
 * connection, so they must come before close(). Problems are reported as test failures and mostly
 * do not stop the caller.
 */
#include "old_library_fixture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QSet>
#include <QStringList>
#include <algorithm>

namespace qd::testing {

namespace {

// The parent is the name of another entry, or empty for the root, and column() climbs along it.
// The order of the entries matters too, because columns of the same name are numbered in that
// order.
struct EntityLayout {
  const char* name;
  const char* parent;
  // "name:type" pairs, type t text, d decimal, s date, n number or to-one, b data.
  const char* properties;
};

// The old model's properties, attributes and to-one relationships; to-many relationships that
// are the inverse of a to-one have no column, the two many-to-many ones have join tables.
const EntityLayout kLayout[] = {
    {"BaseEntity", "",
     "uid:t title:t name:t notes:t type:t archived:n dateCreated:s dateUpdated:s deviceUID:t index:n color:b "
     "keyValueData:b"},
    {"WorkspaceRelatedEntity", "BaseEntity", "workspace:n"},
    {"BankEntity", "WorkspaceRelatedEntity",
     "iban:t account:t bic:t bnc:t countryCode:t email:t paymentCounter:n contact:n sender:n"},
    {"CategoryEntity", "WorkspaceRelatedEntity",
     "budget:d budgetMax:d budgetMin:d reference:t sortIndex:n parent:n"},
    {"ContactEntity", "WorkspaceRelatedEntity",
     "firstName:t lastName:t organisation:t address:t zip:t city:t state:t countryCode:t email:t phone:t fax:t "
     "website:t geoLat:n geoLon:n contactBank:n me:n sender:n"},
    {"DocumentEntity", "WorkspaceRelatedEntity",
     "gross:d amount:d tax:d net:d deductible:d otherAmount:d tip:d exchangeRate:d currencyCode:t date:s "
     "paymentDate:s importGroupDate:s exchangeRateDate:s dueDate:s startDate:s endDate:s credit:n inbox:n busy:n "
     "ocr:n confirmed:n payed:n printed:n sent:n repeating:n rotation:n statusCode:n content:t reference:t "
     "metaData:t urlString:t author:t countryCode:t countryString:t errorMessage:t filePath:t originalFilePath:t "
     "invoiceNumber:t voucherNumber:t languageCode:t recognizedFeatures:t sourceType:t statusMessage:t "
     "tagsString:t taxIdent:t vatIdent:t repeatingInfo:b documentFile:n originalFile:n category:n sender:n "
     "documentType:n source:n"},
    {"DocumentTypeEntity", "WorkspaceRelatedEntity", "mode:t"},
    {"FileEntity", "WorkspaceRelatedEntity", "storage:n document:n original:n"},
    {"FileReferenceEntity", "WorkspaceRelatedEntity", "path:t bookmark:b md5:t size:n uti:t file:n"},
    {"FileStorageEntity", "WorkspaceRelatedEntity", "size:n uti:t extension:t md5:t data:b file:n"},
    {"PaymentEntity", "WorkspaceRelatedEntity", "account:t bank:n document:n sender:n"},
    {"SenderEntity", "WorkspaceRelatedEntity",
     "iban:t company:t ceo:t firstName:t email:t phone:t mobile:t faxNumber:t website:t zip:t countryCode:t "
     "countryString:t currency:t language:t taxIdent:t tradeIdent:t vatIdent:t geoLat:n geoLon:n logoData:b "
     "bank:n contact:n payment:n"},
    {"SourceEntity", "WorkspaceRelatedEntity",
     "folderPath:t pattern:t active:n mode:n unreadCount:n syncDate:s syncError:t"},
    {"TagEntity", "WorkspaceRelatedEntity", ""},
    {"TaxRateEntity", "WorkspaceRelatedEntity", "taxPercent:d apply:n"},
    {"TaxValueEntity", "WorkspaceRelatedEntity", "percent:d amount:d currencyCode:t document:n taxRate:n"},
    {"TransactionEntity", "WorkspaceRelatedEntity",
     "date:s startDate:s endDate:s gross:d net:d deductible:d taxAmount:d taxRate:d category:n document:n"},
    {"WorkspaceEntity", "BaseEntity", "countryCode:t currencyCode:t me:n"},
};

// The declared type decides how SQLite converts a value: DECIMAL and TIMESTAMP have numeric
// affinity, so the text "19.00" bound to a decimal column is stored as the number 19. The letter n
// has no case of its own and takes the default.
QString sqlType(QChar type) {
  switch (type.toLatin1()) {
    case 't': return QStringLiteral("VARCHAR");
    case 'd': return QStringLiteral("DECIMAL");
    case 's': return QStringLiteral("TIMESTAMP");
    case 'b': return QStringLiteral("BLOB");
    default: return QStringLiteral("INTEGER");
  }
}

// Seconds since 2001-01-01 00:00 UTC, the old store's dates.
double storeDate(const QDateTime& date) { return date.toMSecsSinceEpoch() / 1000.0 - 978307200.0; }

// Binds by the type the QVariant holds, not by the column's type; the index counts from 1.
// Integers and bool take the default branch. A date becomes seconds as a double: 2023-03-14
// 09:26:53.589 UTC is 1678786013.589 in Unix time and is stored as 700478813.589.
void bind(sqlite3_stmt* stmt, int index, const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::QString: {
      const QByteArray utf8 = value.toString().toUtf8();
      // SQLITE_TRANSIENT makes SQLite copy the bytes at once. The array is gone at the end of this
      // block, long before the statement is stepped.
      sqlite3_bind_text(stmt, index, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
      break;
    }
    case QMetaType::QByteArray: {
      const QByteArray bytes = value.toByteArray();
      sqlite3_bind_blob(stmt, index, bytes.constData(), bytes.size(), SQLITE_TRANSIENT);
      break;
    }
    case QMetaType::Double:
      sqlite3_bind_double(stmt, index, value.toDouble());
      break;
    case QMetaType::QDateTime:
      sqlite3_bind_double(stmt, index, storeDate(value.toDateTime()));
      break;
    // A QVariant without a value becomes NULL, while an empty string is stored as empty text.
    case QMetaType::UnknownType:
      sqlite3_bind_null(stmt, index);
      break;
    default:
      sqlite3_bind_int64(stmt, index, value.toLongLong());
  }
}

}  // namespace

OldLibraryFixture::OldLibraryFixture(EntityNumbering numbering) {
  // Creates the package folder along with Documents, which has to happen before the store is
  // opened, as SQLite creates the file but not its folder.
  QDir().mkpath(path() + QStringLiteral("/Documents"));
  QStringList names;
  for (const EntityLayout& entity : kLayout) names << QString::fromLatin1(entity.name);
  // Numbers start at 1 in sorted order: BankEntity is 1, BaseEntity 2, DocumentEntity 5 and
  // TagEntity 13. Reversed, the 18 entities run the other way and DocumentEntity is 14, so a
  // reader that relies on fixed numbers fails.
  names.sort();
  if (numbering == EntityNumbering::reversed) std::reverse(names.begin(), names.end());
  for (int i = 0; i < names.size(); ++i) numbers_.insert(names[i], i + 1);

  QStringList definitions{QStringLiteral("Z_PK INTEGER PRIMARY KEY"), QStringLiteral("Z_ENT INTEGER"),
                          QStringLiteral("Z_OPT INTEGER")};
  // Shared by the whole loop, because the entities live in one table and a column name may occur
  // there once.
  QSet<QString> used;
  for (const EntityLayout& entity : kLayout) {
    for (const QString& property : QString::fromLatin1(entity.properties).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
      const QString name = property.section(QLatin1Char(':'), 0, 0);
      const QString base = QLatin1Char('Z') + name.toUpper();
      QString column = base;
      // The first entity to use a name gets it plain, later ones get a number. The email of
      // BankEntity is ZEMAIL, that of ContactEntity ZEMAIL1 and that of SenderEntity ZEMAIL2.
      for (int n = 1; used.contains(column); ++n) column = base + QString::number(n);
      used.insert(column);
      // Filed under the entity that declares the property; descendants find it through column().
      columns_.insert(QString::fromLatin1(entity.name) + QLatin1Char('.') + name, column);
      definitions << column + QLatin1Char(' ') + sqlType(property.section(QLatin1Char(':'), 1, 1).at(0));
    }
  }

  const QByteArray file = QFile::encodeName(path() + QStringLiteral("/Database.sqlite"));
  // A constructor cannot use the fatal ASSERT macros, which return from the function, so a failure
  // is recorded and the code goes on.
  EXPECT_EQ(sqlite3_open(file.constData(), &db_), SQLITE_OK);
  // Without this mode there would be no write-ahead log for close(true) to leave behind.
  execute(QStringLiteral("PRAGMA journal_mode=WAL"));
  execute(QStringLiteral("CREATE TABLE ZBASEENTITY (%1)").arg(definitions.join(QStringLiteral(", "))));
  execute(QStringLiteral("CREATE INDEX ZBASEENTITY_Z_ENT_INDEX ON ZBASEENTITY (Z_ENT)"));
  execute(QStringLiteral("CREATE TABLE Z_PRIMARYKEY (Z_ENT INTEGER PRIMARY KEY, Z_NAME VARCHAR, Z_SUPER INTEGER, Z_MAX INTEGER)"));
  execute(QStringLiteral("CREATE TABLE Z_METADATA (Z_VERSION INTEGER PRIMARY KEY, Z_UUID VARCHAR(255), Z_PLIST BLOB)"));
  execute(QStringLiteral("INSERT INTO Z_METADATA VALUES (1, 'A1B2C3D4-0000-4000-8000-000000000001', NULL)"));
  // The root has 0 as its parent's number. The last column, Z_MAX, starts at 0 and is raised by
  // insert().
  for (const EntityLayout& entity : kLayout) {
    const QString parent = QString::fromLatin1(entity.parent);
    execute(QStringLiteral("INSERT INTO Z_PRIMARYKEY VALUES (%1, '%2', %3, 0)")
                .arg(numbers_.value(QString::fromLatin1(entity.name)))
                .arg(QString::fromLatin1(entity.name))
                .arg(parent.isEmpty() ? 0 : numbers_.value(parent)));
  }
  // The table's name and its first column carry the number of DocumentEntity, the second column
  // that of the target. In alphabetical numbering this gives Z_5BANKS with Z_5DOCUMENTS and
  // Z_1BANKS, and Z_5TAGS with Z_5DOCUMENT and Z_13TAGS. The primary key refuses the same pair
  // twice.
  const int document = numbers_.value(QStringLiteral("DocumentEntity"));
  execute(QStringLiteral("CREATE TABLE Z_%1BANKS (Z_%1DOCUMENTS INTEGER, Z_%2BANKS INTEGER, PRIMARY KEY (Z_%1DOCUMENTS, Z_%2BANKS))")
              .arg(document)
              .arg(numbers_.value(QStringLiteral("BankEntity"))));
  execute(QStringLiteral("CREATE TABLE Z_%1TAGS (Z_%1DOCUMENT INTEGER, Z_%2TAGS INTEGER, PRIMARY KEY (Z_%1DOCUMENT, Z_%2TAGS))")
              .arg(document)
              .arg(numbers_.value(QStringLiteral("TagEntity"))));
}

// This body runs before the members are destroyed, so the store is closed before the temporary
// folder is deleted.
OldLibraryFixture::~OldLibraryFixture() { close(); }

// A failing statement is reported with its text and SQLite's message, and the caller carries on.
// The message stays null on success, which sqlite3_free accepts.
void OldLibraryFixture::execute(const QString& sql) {
  char* message = nullptr;
  const int status = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &message);
  EXPECT_EQ(status, SQLITE_OK) << sql.toStdString() << ": " << (message ? message : "");
  sqlite3_free(message);
}

// Looks for the property at the entity itself and then at one ancestor after the other. The title
// of TagEntity is found after two steps up, at BaseEntity, as ZTITLE. An unknown entity has no
// parent and ends the loop at once, which is reported as a failure with an empty name.
QString OldLibraryFixture::column(const QString& entity, const QString& property) const {
  for (QString name = entity; !name.isEmpty();) {
    const QString key = name + QLatin1Char('.') + property;
    if (columns_.contains(key)) return columns_.value(key);
    QString parent;
    for (const EntityLayout& layout : kLayout) {
      if (name == QLatin1String(layout.name)) parent = QString::fromLatin1(layout.parent);
    }
    name = parent;
  }
  ADD_FAILURE() << "no property " << property.toStdString() << " of " << entity.toStdString();
  return QString();
}

// Primary keys are counted across the entities, as they share one table. The returned key is what
// to-one properties and link() take as their value.
int64_t OldLibraryFixture::insert(const QString& entity, const std::map<QString, QVariant>& values) {
  const int64_t pk = ++lastPk_;
  QStringList columns{QStringLiteral("Z_PK"), QStringLiteral("Z_ENT"), QStringLiteral("Z_OPT")};
  QStringList marks{QStringLiteral("?1"), QStringLiteral("?2"), QStringLiteral("1")};
  for (const auto& [property, value] : values) {
    columns << column(entity, property);
    // The third mark is the literal 1 for Z_OPT, so the values begin at ?4: with three marks in
    // the list, the size plus one is 4.
    marks << QStringLiteral("?%1").arg(marks.size() + 1);
  }
  const QString sql = QStringLiteral("INSERT INTO ZBASEENTITY (%1) VALUES (%2)").arg(columns.join(','), marks.join(','));
  sqlite3_stmt* stmt = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(db_);
  sqlite3_bind_int64(stmt, 1, pk);
  sqlite3_bind_int64(stmt, 2, numbers_.value(entity));
  // Begins at 4 to match the marks. Both loops walk the same sorted map, so each value meets its
  // own column.
  int index = 4;
  for (const auto& entry : values) bind(stmt, index++, entry.second);
  EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE) << sqlite3_errmsg(db_);
  sqlite3_finalize(stmt);
  // Keys only grow, so the newest one is the highest of its entity. The rows of the parent
  // entities are left alone.
  execute(QStringLiteral("UPDATE Z_PRIMARYKEY SET Z_MAX = %1 WHERE Z_ENT = %2").arg(pk).arg(numbers_.value(entity)));
  return pk;
}

// The upper-case relationship completes the table's name, so "tags" leads to Z_5TAGS in
// alphabetical numbering. The document comes first, in the order of the table's columns.
void OldLibraryFixture::link(const QString& relationship, int64_t document, int64_t target) {
  execute(QStringLiteral("INSERT INTO Z_%1%2 VALUES (%3, %4)")
              .arg(numbers_.value(QStringLiteral("DocumentEntity")))
              .arg(relationship.toUpper())
              .arg(document)
              .arg(target));
}

// Writes the bytes alone, under the uid without an extension. The FileStorageEntity record with
// the same uid has to be inserted separately.
void OldLibraryFixture::addStoredFile(const QString& uid, const QByteArray& bytes) {
  QFile file(path() + QStringLiteral("/Documents/") + uid);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

void OldLibraryFixture::writeSettings(const QByteArray& plist) {
  QFile file(path() + QStringLiteral("/Settings.plist"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(plist);
}

// A second call does nothing, so the destructor may follow an explicit close. Normally the last
// connection to close copies the log into the main file and deletes it; the option set here
// prevents that, and the latest records stay in the log.
void OldLibraryFixture::close(bool keepLog) {
  if (!db_) return;
  if (keepLog) sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_close(db_);
  db_ = nullptr;
}

QByteArray smallPdf(const QString& text) {
  QByteArray bytes;
  {
    // The inner block ends the painter, then the writer, then the buffer, before the bytes are
    // returned. The end of the PDF is written only when painting ends, so returning earlier would
    // give an incomplete file.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setTitle(text);
    QPainter painter(&writer);
    painter.drawText(QPointF(200, 400), text);
  }
  return bytes;
}

// The keys are paths that begin with the given folder, so two results can be compared only for the
// same folder. Hidden files count, while folders themselves leave no entry.
QHash<QString, QByteArray> fileHashes(const QString& folder) {
  QHash<QString, QByteArray> hashes;
  QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QFile file(it.next());
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    hashes.insert(file.fileName(), QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256));
  }
  return hashes;
}

}  // namespace qd::testing
