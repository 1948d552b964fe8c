// Ordered object-id fetches: SQL alone orders a saved list, sorts by a referenced record's
// value (a document's contact title), and unsaved changes are ordered in as they stand.

#include "store_fixture.h"

#include "platform/store/collation.h"

#include <sqlite3.h>

namespace qd {
namespace {

class ObjectIdsFetchTest : public StoreTest {
 protected:
  RecordPtr insertContact(const QString& uid, const QString& title) {
    RecordPtr contact = context_->insertNewObject("ContactSchema");
    contact->setKVOPrimitiveValue("uid", uid);
    contact->setKVOPrimitiveValue("title", title);
    return contact;
  }
  RecordPtr insertDocumentOf(const QString& uid, const Value& contact, const Value& date = Value()) {
    RecordPtr document = insertDocument(uid);
    if (!contact.isNone()) document->setKVOPrimitiveValue("contact", contact);
    if (!date.isNone()) document->setKVOPrimitiveValue("date", date);
    return document;
  }
  std::vector<QString> idsInOrder(const std::vector<SortDescriptor>& sort,
                                  std::optional<Predicate> predicate = std::nullopt) {
    FetchRequest request("DocumentSchema");
    request.predicate = predicate;
    request.sortDescriptors = sort;
    StoreError error;
    auto ids = context_->fetchObjectIds(request, &error);
    EXPECT_TRUE(ids.has_value()) << error.message.toStdString();
    std::vector<QString> uids;
    for (ObjectId id : ids.value_or(std::vector<ObjectId>{}))
      uids.push_back(context_->existingObject(id)->primitiveValue("uid").toString());
    // The records' own fetch gives the same order.
    std::vector<QString> fetched;
    auto records = context_->execute(request, &error);
    for (const RecordPtr& record : records.value_or(std::vector<RecordPtr>{}))
      fetched.push_back(record->primitiveValue("uid").toString());
    EXPECT_EQ(uids, fetched);
    return uids;
  }
  static SortDescriptor byContactTitle(bool ascending = true) {
    return SortDescriptor{.key = "contact", .ascending = ascending, .comparison = SortDescriptor::Comparison::Localized,
                          .referencedEntity = "ContactSchema", .referencedKey = "title"};
  }
};

TEST_F(ObjectIdsFetchTest, SortsByTheReferencedTitleWithUnknownAndMissingReferencesFirst) {
  insertContact("c1", "Zander");
  insertContact("c2", "Ähre");  // before "Berg" by the locale, after it by code point
  insertContact("c3", "Berg");
  insertDocumentOf("d1", Value("c1"));
  insertDocumentOf("d2", Value("c2"));
  insertDocumentOf("d3", Value("c3"));
  insertDocumentOf("d4", Value());          // no contact
  insertDocumentOf("d5", Value("gone"));    // a uid no contact has
  ASSERT_FALSE(context_->save());
  // The titles in the user's order (SQL and memory share the collation): Ähre before Berg
  // in a German or English locale, after it by code point.
  std::vector<std::pair<QString, QString>> titled{{"Zander", "d1"}, {"Ähre", "d2"}, {"Berg", "d3"}};
  std::sort(titled.begin(), titled.end(), [](const auto& a, const auto& b) {
    return localizedCompare(a.first, b.first, CaseSensitivity::Sensitive) < 0;
  });
  std::vector<QString> ascending{"d4", "d5"};
  for (const auto& [title, uid] : titled) ascending.push_back(uid);
  EXPECT_EQ(idsInOrder({byContactTitle()}), ascending);
  std::vector<QString> descending{titled[2].second, titled[1].second, titled[0].second, "d4", "d5"};
  EXPECT_EQ(idsInOrder({byContactTitle(false)}), descending);
}

TEST_F(ObjectIdsFetchTest, UnsavedChangesAreOrderedInAsTheyStand) {
  insertContact("c1", "Alpha");
  insertContact("c2", "Omega");
  const QDateTime day(QDate(2024, 3, 1), QTime(0, 0));
  insertDocumentOf("d1", Value("c1"), Value(day));
  RecordPtr moved = insertDocumentOf("d2", Value("c2"), Value(day.addDays(1)));
  RecordPtr trashed = insertDocumentOf("d3", Value("c2"), Value(day.addDays(2)));
  ASSERT_FALSE(context_->save());
  // Unsaved: d2 dated before d1, d3 hidden by the predicate, a new d4 in between.
  moved->setKVOPrimitiveValue("date", day.addDays(-1));
  trashed->setKVOPrimitiveValue("archived", true);
  insertDocumentOf("d4", Value("c1"), Value(day.addDays(5)));
  const Predicate live = Predicate::format("archived <> TRUE");
  EXPECT_EQ(idsInOrder({{.key = "date", .ascending = true}}, live), (std::vector<QString>{"d2", "d1", "d4"}));
  // An unsaved title of the referenced record counts too.
  fetchAll("ContactSchema", Predicate::format("uid == 'c2'")).front()->setKVOPrimitiveValue("title", "Aardvark");
  EXPECT_EQ(idsInOrder({byContactTitle()}, live), (std::vector<QString>{"d2", "d1", "d4"}));
  EXPECT_EQ(idsInOrder({byContactTitle(false)}, live), (std::vector<QString>{"d1", "d4", "d2"}));
}

TEST_F(ObjectIdsFetchTest, AWindowOfTheOrderedList) {
  for (int i = 0; i < 5; ++i) insertDocumentOf(QString("d%1").arg(i), Value(), Value(QDateTime(QDate(2024, 1, 1 + i), QTime())));
  ASSERT_FALSE(context_->save());
  FetchRequest request("DocumentSchema");
  request.sortDescriptors = {{.key = "date", .ascending = false}};
  request.fetchOffset = 1;
  request.fetchLimit = 2;
  auto ids = context_->fetchObjectIds(request, nullptr);
  ASSERT_TRUE(ids);
  ASSERT_EQ(ids->size(), 2u);
  EXPECT_EQ(context_->existingObject((*ids)[0])->primitiveValue("uid").toString(), "d3");
  EXPECT_EQ(context_->existingObject((*ids)[1])->primitiveValue("uid").toString(), "d2");
}

// The uids in the order SQLite itself gives for the ORDER BY text, read over a connection of
// its own.
SortDescriptor by(const char* key, bool ascending) {
  SortDescriptor descriptor;
  descriptor.key = QString::fromLatin1(key);
  descriptor.ascending = ascending;
  return descriptor;
}

std::vector<QString> orderOfSqlite(const QString& path, const QString& where, const QString& order) {
  sqlite3* db = nullptr;
  std::vector<QString> uids;
  EXPECT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
  sqlite3_stmt* statement = nullptr;
  const QByteArray sql = ("SELECT uid FROM DocumentSchema WHERE " + where + " ORDER BY " + order).toUtf8();
  EXPECT_EQ(sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr), SQLITE_OK) << sql.constData();
  while (sqlite3_step(statement) == SQLITE_ROW)
    uids.push_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))));
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return uids;
}

// Integer keys (dates, flags, numbers) are sorted after the fetch: the order is SQLite's, with
// unset values first ascending and last descending and ties by row, also when a column holds
// a value of another kind that another program wrote.
TEST_F(ObjectIdsFetchTest, IntegerKeysGiveSQLitesOrder) {
  const QDateTime day(QDate(2024, 3, 1), QTime(0, 0));
  const Value dates[] = {Value(day), Value(), Value(day.addDays(-3)), Value(day), Value(), Value(day.addDays(9))};
  for (int i = 0; i < 12; ++i) {
    RecordPtr document = insertDocumentOf(QString("d%1").arg(i), Value(), dates[i % 6]);
    if (i % 3 == 0) document->setKVOPrimitiveValue("star", true);
    if (i % 4 == 1) document->setKVOPrimitiveValue("statusCode", int64_t{i % 5 - 2});
  }
  ASSERT_FALSE(context_->save());
  struct Case {
    std::vector<SortDescriptor> sort;
    const char* order;
  } cases[] = {
      {{by("date", false)}, "date DESC, qd_row"},
      {{by("date", true)}, "date ASC, qd_row"},
      {{by("star", false), by("date", true)}, "star DESC, date ASC, qd_row"},
      {{by("statusCode", true), by("date", false)}, "statusCode ASC, date DESC, qd_row"},
  };
  const Predicate predicate = Predicate::format("uid <> 'd5'");
  for (bool otherKind : {false, true}) {
    if (otherKind) {
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open(path().toUtf8().constData(), &db), SQLITE_OK);
      EXPECT_EQ(sqlite3_exec(db, "UPDATE DocumentSchema SET date = 'x', statusCode = 1.5 WHERE uid = 'd7'", nullptr,
                             nullptr, nullptr),
                SQLITE_OK);
      sqlite3_close(db);
    }
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.order) + (otherKind ? " with another kind" : ""));
      FetchRequest request("DocumentSchema");
      request.predicate = predicate;
      request.sortDescriptors = c.sort;
      std::vector<QString> uids;
      for (ObjectId id : context_->fetchObjectIds(request, nullptr).value_or(std::vector<ObjectId>{}))
        uids.push_back(context_->existingObject(id)->primitiveValue("uid").toString());
      EXPECT_EQ(uids, orderOfSqlite(path(), "uid <> 'd5'", QString::fromLatin1(c.order)));
      EXPECT_EQ(uids.size(), 11u);
    }
  }
}

}  // namespace
}  // namespace qd
