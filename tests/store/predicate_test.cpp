/*
 * Checks that a predicate gives the same documents whether the store answers it in SQL, the
 * records are tested one by one in memory, or only a count is asked for. The fixture saves seven
 * fixed rows before each of its tests; a shared table of formats and expected uids is then run
 * over them, and later once more through a child context to compare unsaved with saved results.
 * Other tests edit rows, or alter the closed file over a plain SQLite connection, and search again
 * to see that the search tables keep up. The closing tests cover parsing, value binding and
 * decimal sort keys and need no rows.
 */
#include "platform/store/decimal_key.h"
#include "platform/store/sql_predicate.h"
#include "platform/store/text_fold.h"
#include "store_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <sqlite3.h>

#include <atomic>
#include <set>
#include <thread>

namespace qd {
namespace {

// Documents with a computed key, as the data model's record classes add them: the tag
// uids of tagsJson (the keys of its object whose values are true; none unless every value is
// a Boolean), which the model declares so that the store answers it in SQL too.
class TaggedDocument : public Record {
 public:
  using Record::Record;
  // The table is a function-local static, built at the first call and shared by all records of the
  // class, so the returned pointer stays valid for the rest of the run. It must therefore hold
  // nothing that belongs to one record; the getter receives the record as its argument.
  const PropertyTable* propertyTable() const override {
    static const PropertyTable table = [] {
      PropertyTable t;
      t.add({"qyTagsUIDList",
             [](const Record& r) {
               // Computed afresh from tagsJson at each call, with no cached copy that could go
               // stale after an edit. Bytes that are not a JSON object parse to an empty object
               // and so give an empty list.
               ValueArray uids;
               const QJsonObject flags = QJsonDocument::fromJson(r.primitiveValue("tagsJson").toBytes()).object();
               for (auto it = flags.begin(); it != flags.end(); ++it) {
                 // One value that is not a Boolean empties the whole list, even if tags were
                 // already collected. Row G holds {"t2":1} and so counts as having no tags.
                 if (!it.value().isBool()) return Value(ValueArray{});
                 // A false flag is skipped without spoiling the rest: {"t2":true,"t3":false} in
                 // row F gives just t2, so a search for t3 finds nothing.
                 if (it.value().toBool()) uids.push_back(Value(it.key()));
               }
               return Value(uids);
             },
             nullptr,
             {"tagsJson"}});
      return t;
    }();
    return &table;
  }
};

// A default-constructed Value means the attribute is unset, which is not the same as false, zero
// or an empty text. Row G has the contact "" and row B none, and of these two only B matches
// contact == nil.
struct Row {
  const char* uid;
  Value title, deleted, archived, gross, date, contact, tags;
};

// Midnight in March 2024, fixed to UTC so that the instants do not move with the time zone of the
// machine. The argument must be a day of that month, 1 to 31.
QDateTime day(int d) { return QDateTime(QDate(2024, 3, d), QTime(0, 0), Qt::UTC); }

// Gives each test a saved store with rows A to G, and helpers to compare results as sets of uids.
// The expected sets in this file are worked out from these rows, so a changed value here means
// going through the tables below.
class PredicateTest : public StoreTest {
 protected:
  void SetUp() override {
    // Registered before the base set-up runs, so that records made from then on are of the class
    // that knows qyTagsUIDList.
    Record::registerClass("DocumentSchema", [](const EntityDescription& e) { return std::make_shared<TaggedDocument>(e); });
    StoreTest::SetUp();
    const Value none;
    // The values are picked to tell near misses apart: titles that differ by case, umlaut or ß,
    // flags that are true, false or unset, and amounts such as 1000.50 that must equal 1000.5 as
    // numbers although the texts differ.
    const Row rows[] = {
        {"A", "Müller GmbH", false, false, Decimal::parse(u"100"), day(1), "C1", QByteArray(R"({"t1":true})")},
        {"B", "muller", none, none, Decimal::parse(u"99.5"), day(2), none, QByteArray("{}")},
        {"C", "MÜLLER & Söhne", true, true, Decimal::parse(u"-20"), day(3), "C2", none},
        {"D", "Rent March", false, true, Decimal::parse(u"1000.50"), none, "C1", QByteArray(R"({"t1":true,"t2":true})")},
        {"E", none, none, true, none, day(5), none, none},
        {"F", "rent", true, none, Decimal::parse(u"9"), day(6), "C3", QByteArray(R"({"t2":true,"t3":false})")},
        {"G", "Straße", false, false, Decimal::parse(u"0"), day(7), "", QByteArray(R"({"t2":1})")},
    };
    for (const Row& row : rows) {
      RecordPtr r = insertDocument(row.uid);
      // Creation defaults are the data model's business; these rows keep what they set.
      r->setKVOPrimitiveValue("title", row.title);
      r->setKVOPrimitiveValue("deleted_", row.deleted);
      r->setKVOPrimitiveValue("archived", row.archived);
      r->setKVOPrimitiveValue("gross", row.gross);
      r->setKVOPrimitiveValue("date", row.date);
      r->setKVOPrimitiveValue("contact", row.contact);
      r->setKVOPrimitiveValue("tagsJson", row.tags);
      // All rows share the same words and differ in one letter, the uid. A needle such as
      // "uberweisung" therefore finds all seven, while one that spans the letter, such as "e w" in
      // "Text of E with", finds a single row.
      r->setKVOPrimitiveValue("content", QString("Text of %1 with Überweisung and Rechnung").arg(row.uid));
    }
    // A fatal failure here keeps GoogleTest from running the test body, so no test works on rows
    // that were not stored.
    ASSERT_TRUE(qySaveAndHandleError(*context_));
  }

  // The set drops the order and folds repeated uids into one, so it suits questions of membership.
  // Tests about order build a joined string or list instead.
  std::set<QString> uids(const std::vector<RecordPtr>& records) {
    std::set<QString> result;
    for (const auto& r : records) result.insert(r->primitiveValue("uid").toString());
    return result;
  }
  // Runs the statements on the closed store file, behind the store's back, and reopens it.
  void changeStoreFile(const std::vector<const char*>& statements) {
    // The context goes first, so that the statements work on a file it no longer uses and nothing
    // it holds in memory can hide the change. Records fetched earlier belong to the old context;
    // callers fetch them again after the reopening.
    context_.reset();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path().toUtf8().constData(), &db), SQLITE_OK);
    // A failing statement is reported with its text, and the remaining ones still run.
    for (const char* statement : statements)
      EXPECT_EQ(sqlite3_exec(db, statement, nullptr, nullptr, nullptr), SQLITE_OK) << statement;
    sqlite3_close(db);
    reopen();
  }
  // The yardstick for the SQL path: it fetches the documents without a predicate and lets
  // evaluate() decide on each one. Unsaved changes take part, since the fetch returns the
  // context's own records.
  std::set<QString> inMemory(const Predicate& p) {
    std::vector<RecordPtr> all = fetchAll("DocumentSchema"), matching;
    for (const auto& r : all)
      if (p.evaluate(*r)) matching.push_back(r);
    return uids(matching);
  }
};

// The arguments fill the %@ and %K places of the format from left to right. compilesToSql is true
// when compilation must leave no remainder to be tested in memory.
struct Case {
  const char* format;
  std::vector<Value> arguments;
  std::set<QString> expected;
  bool compilesToSql;
};

// Shared by the test on stored rows and the one on unsaved rows of two levels. Unset values
// explain many of the expected sets: deleted_ <> TRUE keeps B and E, whose flag is unset, and NOT
// (gross < 10) keeps E, because a comparison with an unset amount is false and the NOT turns it
// round.
const std::vector<Case>& cases() {
  // Some rules of text matching that the rows pin down: ß keeps its own identity, so "ẞE" finds
  // Straße but "SS" does not. An empty needle matches nothing, whereas a lone combining mark,
  // which folds away to nothing, matches each title that is set, leaving out only E.
  static const std::vector<Case> kCases = {
      {"(deleted_ <> TRUE)", {}, {"A", "B", "D", "E", "G"}, true},
      {"(deleted_ <> TRUE AND archived <> TRUE)", {}, {"A", "B", "G"}, true},
      {"(deleted_ <> TRUE)AND archived == TRUE", {}, {"D", "E"}, true},
      {"title ==[cd] %@", {"MULLER"}, {"B"}, true},
      {"title ==[cd] %@", {"Müller gmbh"}, {"A"}, true},
      {"title == %@", {"muller"}, {"B"}, true},
      {"title ==[c] %@", {"MULLER"}, {"B"}, true},
      {"title BEGINSWITH[cd] %@", {"mull"}, {"A", "B", "C"}, true},
      {"title BEGINSWITH[cd] %@", {""}, {}, true},
      {"title CONTAINS[cd] %@", {"SOHNE"}, {"C"}, true},
      {"title ENDSWITH[c] %@", {"MARCH"}, {"D"}, true},
      {"content CONTAINS[cd] %@", {"uberweisung"}, {"A", "B", "C", "D", "E", "F", "G"}, true},
      {"content CONTAINS[cd] %@", {"of d "}, {"D"}, true},
      {"content CONTAINS[cd] %@", {"e w"}, {"E"}, true},
      {"content CONTAINS[cd] %@", {"ÜB"}, {"A", "B", "C", "D", "E", "F", "G"}, true},
      {"content BEGINSWITH %@", {"Text of F"}, {"F"}, true},
      // The text index narrows these; the exact comparison keeps only the true matches.
      {"content CONTAINS[c] %@", {"ÜBERWEISUNG"}, {"A", "B", "C", "D", "E", "F", "G"}, true},
      {"content CONTAINS[c] %@", {"uberweisung"}, {}, true},
      {"content CONTAINS[d] %@", {"Uberweisung"}, {"A", "B", "C", "D", "E", "F", "G"}, true},
      {"content CONTAINS[d] %@", {"uberweisung"}, {}, true},
      {"content CONTAINS %@", {"rechnung"}, {}, true},
      {"content ENDSWITH[cd] %@", {"RECHNUNG"}, {"A", "B", "C", "D", "E", "F", "G"}, true},
      {"title BEGINSWITH[c] %@", {"MÜLL"}, {"A", "C"}, true},
      {"title ==[cd] %@", {"STRAßE"}, {"G"}, true},
      {"title ==[d] %@", {"Muller GmbH"}, {"A"}, true},
      {"uid IN %@", {ValueArray{"A", "C", "Z"}}, {"A", "C"}, true},
      {"contact IN %@", {ValueArray{"C1", Value::null()}}, {"A", "B", "D", "E"}, true},
      {"NOT (uid IN {'A', 'B'})", {}, {"C", "D", "E", "F", "G"}, true},
      {"title IN %@", {ValueArray{"muller", "Rent", "Straße"}}, {"B", "G"}, true},
      {"title IN[c] %@", {ValueArray{"MULLER", "Rent"}}, {"B", "F"}, true},
      {"title IN[cd] %@", {ValueArray{"MULLER", "müller gmbh", "strasse"}}, {"A", "B"}, true},
      {"gross IN %@", {ValueArray{"text", Decimal::parse(u"100")}}, {"A"}, true},
      {"contact == nil", {}, {"B", "E"}, true},
      {"contact != nil AND contact != ''", {}, {"A", "C", "D", "F"}, true},
      {"gross > 99.5", {}, {"A", "D"}, true},
      {"gross >= %@", {Decimal::parse(u"99.50")}, {"A", "B", "D"}, true},
      {"gross < 10", {}, {"C", "F", "G"}, true},
      {"NOT (gross < 10)", {}, {"A", "B", "D", "E"}, true},
      {"gross <> nil AND gross <> 0 AND gross == 1000.5", {}, {"D"}, true},
      {"gross == %@", {int64_t{100}}, {"A"}, true},
      {"gross > %@", {"text"}, {}, true},
      {"date >= %@ AND date < %@", {day(2), day(6)}, {"B", "C", "E"}, true},
      {"NOT (date < %@)", {day(3)}, {"C", "D", "E", "F", "G"}, true},
      {"archived != TRUE", {}, {"A", "B", "F", "G"}, true},
      {"%K == %@", {"uid", "G"}, {"G"}, true},
      {"TRUEPREDICATE", {}, {"A", "B", "C", "D", "E", "F", "G"}, true},
      {"FALSEPREDICATE OR uid == 'A'", {}, {"A"}, true},
      {"'ent' IN title", {}, {"D", "F"}, true},
      // Several indexed attributes searched for one text in an OR: one match of the index.
      {"title CONTAINS[cd] %@ OR content CONTAINS[cd] %@ OR uid == 'E'", {"müll", "MÜLL"}, {"A", "B", "C", "E"}, true},
      {"title CONTAINS[cd] %@ OR content CONTAINS[cd] %@", {"text of d", "TEXT OF D"}, {"D"}, true},
      {"title CONTAINS[cd] %@ OR content CONTAINS[cd] %@", {"rent", "of g"}, {"D", "F", "G"}, true},
      {"NOT (title CONTAINS[cd] %@ OR notes CONTAINS[cd] %@)", {"ren", "ren"}, {"A", "B", "C", "E", "G"}, true},
      {"title CONTAINS[c] %@ OR content CONTAINS[cd] %@ OR title CONTAINS[cd] %@", {"MÜL", "mül", "mül"}, {"A", "B", "C"}, true},
      {"qyTagsUIDList.@count == 0", {}, {"B", "C", "E", "G"}, true},
      {"%@ IN qyTagsUIDList", {"t2"}, {"D", "F"}, true},
      {"%@ IN qyTagsUIDList", {"t3"}, {}, true},
      {"(deleted_ <> TRUE) AND %@ IN qyTagsUIDList", {"t1"}, {"A", "D"}, true},
      {"uid == 'A' OR qyTagsUIDList.@count == 2", {}, {"A", "D"}, true},
      {"qyTagsUIDList.@count > 0", {}, {"A", "D", "F"}, true},
      {"1 < qyTagsUIDList.@count", {}, {"D"}, true},
      {"NOT (%@ IN qyTagsUIDList)", {"t1"}, {"B", "C", "E", "F", "G"}, true},
      // Needles under three characters, too short for the trigram index: the stored folded texts.
      {"title CONTAINS[cd] %@", {"ü"}, {"A", "B", "C"}, true},
      {"title CONTAINS[c] %@", {"Ü"}, {"A", "C"}, true},
      {"title CONTAINS[d] %@", {"u"}, {"A", "B"}, true},
      {"title BEGINSWITH[cd] %@", {"rE"}, {"D", "F"}, true},
      {"title ENDSWITH[cd] %@", {"H"}, {"A", "D"}, true},
      {"title ==[cd] %@", {"RENT"}, {"F"}, true},
      {"content CONTAINS[cd] %@", {"üb"}, {"A", "B", "C", "D", "E", "F", "G"}, true},
      {"NOT (title CONTAINS[cd] %@)", {"ü"}, {"D", "E", "F", "G"}, true},
      // Edge needles: ß, one character, blanks, a needle at the very end, marks alone (nothing
      // left once folded: in every text), the empty text.
      {"title CONTAINS[cd] %@", {"ß"}, {"G"}, true},
      {"title CONTAINS[cd] %@", {"ẞE"}, {"G"}, true},
      {"title CONTAINS[cd] %@", {"SS"}, {}, true},
      {"title CONTAINS[c] %@", {"SSE"}, {}, true},
      {"title CONTAINS[cd] %@", {"h"}, {"A", "C", "D"}, true},
      {"title CONTAINS[cd] %@", {" "}, {"A", "C", "D"}, true},
      {"title CONTAINS[cd] %@", {"& "}, {"C"}, true},
      {"title CONTAINS[cd] %@", {"\u0308"}, {"A", "B", "C", "D", "F", "G"}, true},
      {"title CONTAINS[d] %@", {"\u0308"}, {"A", "B", "C", "D", "F", "G"}, true},
      {"title ENDSWITH[cd] %@", {"bH"}, {"A"}, true},
      {"title ENDSWITH[cd] %@", {"E"}, {"C", "G"}, true},
      {"title ENDSWITH[cd] %@", {"GMBH"}, {"A"}, true},
      {"content CONTAINS[cd] %@", {"NG"}, {"A", "B", "C", "D", "E", "F", "G"}, true},
      {"content CONTAINS[cd] %@", {"f "}, {"A", "B", "C", "D", "E", "F", "G"}, true},
      {"content CONTAINS[cd] %@", {"F w"}, {"F"}, true},
      {"title BEGINSWITH[cd] %@", {"MÜ"}, {"A", "B", "C"}, true},
      {"title BEGINSWITH[cd] %@", {"m"}, {"A", "B", "C"}, true},
      {"title BEGINSWITH[cd] %@", {"MÜLLER G"}, {"A"}, true},
      {"title BEGINSWITH[c] %@", {"MÜ"}, {"A", "C"}, true},
      {"title BEGINSWITH[d] %@", {"Mu"}, {"A"}, true},
      {"title BEGINSWITH %@", {"r"}, {"F"}, true},
      {"title ==[cd] %@", {""}, {}, true},
      {"title ==[cd] %@", {"STRASSE"}, {}, true},
      {"title ==[cd] %@", {"straße"}, {"G"}, true},
      {"title ==[c] %@", {"Rent"}, {"F"}, true},
      {"title ==[d] %@", {"rent"}, {"F"}, true},
      {"NOT (title ==[cd] %@)", {"rent"}, {"A", "B", "C", "D", "E", "G"}, true},
  };
  return kCases;
}

TEST_F(PredicateTest, SqlAndMemoryGiveTheSameRows) {
  const EntityDescription& entity = *context_->model().entity(u"DocumentSchema");
  for (const Case& c : cases()) {
    QString error;
    auto predicate = Predicate::parse(c.format, c.arguments, &error);
    // Fatal, because the lines below dereference the predicate; the parser's reason is printed
    // with the format.
    ASSERT_TRUE(predicate) << c.format << ": " << error.toStdString();
    CompiledPredicate compiled = compilePredicate(*predicate, entity);
    // The remainder is the part of the predicate that SQL could not take over. Without this check
    // a predicate that fell back to memory would still return the right rows and go unnoticed.
    EXPECT_EQ(!compiled.remainder.has_value(), c.compilesToSql) << c.format;
    EXPECT_EQ(inMemory(*predicate), c.expected) << c.format;
    EXPECT_EQ(uids(fetchAll("DocumentSchema", *predicate)), c.expected) << c.format;
    FetchRequest request("DocumentSchema");
    request.predicate = *predicate;
    // Compared with the size of the set, so a row counted twice shows up here although uids()
    // would merge it.
    EXPECT_EQ(context_->count(request, nullptr), static_cast<int64_t>(c.expected.size())) << c.format;
  }
}

// Folded texts are indexed by their first 32 characters: a longer needle or title compares whole.
TEST_F(PredicateTest, TextsLongerThanTheirIndexedStartCompareWhole) {
  const QString longTitle = "Überweisung an Müller & Söhne GmbH, Rechnung 2024-117";  // 53 characters
  insertDocument("H", longTitle);
  insertDocument("I", longTitle.left(32));
  ASSERT_TRUE(qySaveAndHandleError(*context_));
  // The same folding as [cd], cut at the indexed length: "uberweisung an muller & sohne gm". Each
  // umlaut here folds to a single letter, so the cut falls at the same place as in title I.
  const QString start = foldText(longTitle, kFoldCase | kFoldDiacritics).left(32);
  const struct {
    const char* format;
    QString needle;
    std::set<QString> expected;
  } cases[] = {
      {"title ==[cd] %@", longTitle.toUpper(), {"H"}},
      {"title ==[cd] %@", longTitle.left(40), {}},
      {"title ==[cd] %@", start, {"I"}},
      {"title BEGINSWITH[cd] %@", longTitle.left(40).toUpper(), {"H"}},
      {"title BEGINSWITH[cd] %@", longTitle.left(39) + "X", {}},
      {"title BEGINSWITH[cd] %@", start, {"H", "I"}},
      {"title BEGINSWITH[cd] %@", start.left(31) + "X", {}},
      {"title BEGINSWITH[cd] %@", start + " ", {}},
  };
  // Both paths are asked for each needle, so a shortcut through the index cannot differ from the
  // plain comparison without being seen.
  for (const auto& c : cases) {
    const Predicate predicate = Predicate::format(c.format, {c.needle});
    EXPECT_EQ(uids(fetchAll("DocumentSchema", predicate)), c.expected) << c.needle.toStdString();
    EXPECT_EQ(inMemory(predicate), c.expected) << c.needle.toStdString();
  }
}

// A store written before the folded texts, their start indexes or the short index were kept
// beside the text index gets them at its next opening, from its rows, and its short searches
// find what they found before.
class DerivedSearchTablesTest : public PredicateTest, public ::testing::WithParamInterface<std::vector<const char*>> {};

// Each parameter is a list of DROP statements run on the closed file. The searches that follow
// pass only if the opening has built the dropped parts again from the rows.
TEST_P(DerivedSearchTablesTest, AreMadeAtOpeningWhenMissing) {
  const auto found = [&](const char* format, const char* needle) {
    return uids(fetchAll("DocumentSchema", Predicate::format(format, {QString::fromUtf8(needle)})));
  };
  changeStoreFile(GetParam());
  // One character, so too short for the trigram index; the answer has to come from the tables that
  // were just made again.
  EXPECT_EQ(found("title CONTAINS[cd] %@", "ü"), (std::set<QString>{"A", "B", "C"}));
  EXPECT_EQ(found("title BEGINSWITH[cd] %@", "MÜ"), (std::set<QString>{"A", "B", "C"}));
  // Equality compares the whole folded title: B is "muller", while A and C only begin with it.
  EXPECT_EQ(found("title ==[cd] %@", "Muller"), (std::set<QString>{"B"}));
  EXPECT_EQ(found("content CONTAINS[cd] %@", "of g"), (std::set<QString>{"G"}));
  // Changes after the opening keep them up to date, the old texts taken out.
  for (const RecordPtr& record : fetchAll("DocumentSchema", Predicate::format("uid == 'B'")))
    record->setKVOPrimitiveValue("title", QString("Bäcker"));
  // G holds the only ß among the titles, so its deletion can be checked with a single
  // one-character search further down.
  for (const RecordPtr& record : fetchAll("DocumentSchema", Predicate::format("uid == 'G'")))
    context_->deleteObject(record);
  ASSERT_TRUE(qySaveAndHandleError(*context_));
  // "Bäcker" folds to "backer", so both "ba" and "ck" must now lead to B.
  EXPECT_EQ(found("title BEGINSWITH[cd] %@", "ba"), (std::set<QString>{"B"}));
  EXPECT_EQ(found("title CONTAINS[cd] %@", "ck"), (std::set<QString>{"B"}));
  // B has left this result: the pieces of its old title "muller" were removed along with the
  // change, not merely joined by the new ones.
  EXPECT_EQ(found("title CONTAINS[cd] %@", "mu"), (std::set<QString>{"A", "C"}));
  EXPECT_EQ(found("title CONTAINS[cd] %@", "ß"), (std::set<QString>{}));
}

// Three states of an older file: the folded texts gone, the short index gone together with one
// start index while the folded texts remain, and both tables gone. Each list runs as a test of its
// own on freshly saved rows.
INSTANTIATE_TEST_SUITE_P(
    Dropped, DerivedSearchTablesTest,
    ::testing::Values(std::vector<const char*>{"DROP TABLE \"DocumentSchema_folded\""},
                      std::vector<const char*>{"DROP TABLE \"DocumentSchema_short\"",
                                               "DROP INDEX \"DocumentSchema_folded_title_start\""},
                      std::vector<const char*>{"DROP TABLE \"DocumentSchema_short\"",
                                               "DROP TABLE \"DocumentSchema_folded\""}));

// Nothing is saved in this test, so the file alone would answer A and B. The pending edits take A
// out and bring C in, and the new H joins them.
TEST_F(PredicateTest, UnsavedChangesTakePartInFetchesAndCounts) {
  auto all = fetchAll("DocumentSchema");
  for (const auto& r : all) {
    QString uid = r->primitiveValue("uid").toString();
    if (uid == "A") r->setKVOPrimitiveValue("deleted_", true);
    if (uid == "C") r->setKVOPrimitiveValue("deleted_", false);
    // G never matched the predicate; its deletion checks that a removed row unrelated to the
    // result does not upset the count.
    if (uid == "G") context_->deleteObject(r);
  }
  RecordPtr fresh = insertDocument("H", "Müller neu");
  auto predicate = Predicate::format("(deleted_ <> TRUE) AND title BEGINSWITH[cd] 'muller'");
  EXPECT_EQ(uids(fetchAll("DocumentSchema", predicate)), (std::set<QString>{"B", "C", "H"}));
  EXPECT_EQ(inMemory(predicate), (std::set<QString>{"B", "C", "H"}));
  FetchRequest request("DocumentSchema");
  request.predicate = predicate;
  EXPECT_EQ(context_->count(request, nullptr), 3);
}

// Every fetch and count of the table, whole and windowed in two orders, gives in a child over
// unsaved rows of both levels what it gives once those rows are stored.
TEST_F(PredicateTest, FetchesOverUnsavedRowsOfTwoLevelsAgreeWithTheStoredResult) {
  // Keeps the parent's records by uid, so that the child can look up the same objects by their
  // ids.
  std::map<QString, RecordPtr> parentRecords;
  for (const RecordPtr& r : fetchAll("DocumentSchema"))
    parentRecords[r->primitiveValue("uid").toString()] = r;
  // The parent's level of unsaved changes: edited stored rows, a deleted one and an inserted one.
  // The child has to see all of these beneath its own.
  parentRecords.at("A")->setKVOPrimitiveValue("title", QString("Rent April"));
  parentRecords.at("E")->setKVOPrimitiveValue("content", QString("Nur eine Rechnung"));
  parentRecords.at("E")->setKVOPrimitiveValue("title", QString("Rent May"));
  context_->deleteObject(parentRecords.at("G"));
  RecordPtr inParent = insertDocument("H", "Müller neu");
  inParent->setKVOPrimitiveValue("gross", Decimal::parse(u"5"));
  inParent->setKVOPrimitiveValue("archived", false);
  auto child = context_->newChildContext();
  // The child's records are fetched and changed inside its performAndWait, which runs the block
  // where that context does its work.
  child->performAndWait([&] {
    // Finds the child's own record for an object of the parent. Changes to it stay in the child
    // until the child saves, and the parent's record keeps its values.
    const auto mine = [&](const char* uid) {
      return child->existingObject(parentRecords.at(uid)->objectId());
    };
    mine("A")->setKVOPrimitiveValue("gross", Decimal::parse(u"7"));
    mine("B")->setKVOPrimitiveValue("archived", true);
    // Equal to the amount of D, so the window sorted by gross starts with a tie. Its order has to
    // be the same before and after saving.
    mine("B")->setKVOPrimitiveValue("gross", Decimal::parse(u"1000.5"));
    mine("C")->setKVOPrimitiveValue("deleted_", false);
    mine("D")->setKVOPrimitiveValue("contact", Value());
    // A stored row that the parent still has, hidden only at the child's level.
    child->deleteObject(mine("F"));
    // H exists only as an unsaved insertion in the parent, so the child lays an edit over a row
    // that the file does not have.
    child->existingObject(inParent->objectId())->setKVOPrimitiveValue("title", QString("Straße 2"));
    RecordPtr inChild = child->insertNewObject("DocumentSchema");
    inChild->setKVOPrimitiveValue("uid", QString("I"));
    inChild->setKVOPrimitiveValue("title", QString("rent"));
    inChild->setKVOPrimitiveValue("contact", QString("C1"));
    inChild->setKVOPrimitiveValue("tagsJson", QByteArray(R"({"t2":true})"));
  });

  struct Window {
    std::vector<SortDescriptor> sort;
    int offset, limit;
  };
  // The first window, with offset and limit 0, takes the whole result. The second skips one title
  // and takes two, and the third takes the three largest amounts, so a row wrongly kept or left
  // out shifts the others.
  const Window windows[] = {{{}, 0, 0}, {{{"title", true}}, 1, 2}, {{{"gross", false}}, 0, 3}};
  // Writes one line for each pair of predicate and window, which makes two runs comparable line by
  // line. The title stands beside the uid, so a right row with an outdated value also shows as a
  // difference.
  const auto results = [&](ObjectContext& context) {
    QStringList lines;
    for (const Case& c : cases())
      for (const Window& window : windows) {
        FetchRequest request("DocumentSchema");
        request.predicate = Predicate::format(c.format, c.arguments);
        request.sortDescriptors = window.sort;
        request.fetchOffset = window.offset;
        request.fetchLimit = window.limit;
        QStringList found;
        std::optional<int64_t> counted;
        context.performAndWait([&] {
          const auto records = context.execute(request, nullptr);
          for (const RecordPtr& r : records.value())
            found << r->primitiveValue("uid").toString() + "=" + r->primitiveValue("title").toString();
          counted = context.count(request, nullptr);
        });
        // Without sort descriptors no order is promised, so the lines are sorted before
        // comparison. The sorted windows keep the order in which the fetch returned them.
        if (window.sort.empty()) found.sort();
        // QString::arg replaces only numbered markers, so the %@ and %K within the formats pass
        // through unchanged.
        lines << QString("%1 [%2, %3]: %4 (%5)")
                     .arg(c.format)
                     .arg(window.offset)
                     .arg(window.limit)
                     .arg(found.join(" "))
                     .arg(counted.value_or(-1));
      }
    return lines;
  };
  // Has to be taken before the save below, while the changes still lie unsaved in both contexts.
  const QStringList overlaid = results(*child);

  // Atomic because the saving thread sets it while the main thread polls it. save() returns
  // something that tests true on failure, hence the negation.
  std::atomic<bool> saved = false;
  std::thread saver([&] { child->performAndWait([&] { saved = !child->save(); }); });
  // The child saves on a second thread while this one keeps handling events for up to five
  // seconds. Joining straight away would stop the event loop, and work that the save hands to this
  // thread could not run.
  const bool pushed = QTest::qWaitFor([&] { return saved.load(); }, 5000);
  // Joined before the assertion, since ASSERT_TRUE returns from the test on failure and destroying
  // a thread that is still joinable ends the program.
  saver.join();
  ASSERT_TRUE(pushed);
  // The child's save only moved its changes up into the parent; this second save writes them to
  // the store.
  ASSERT_TRUE(qySaveAndHandleError(*context_));
  // A new child with no changes of its own, so the second run goes through the same kind of
  // context but has nothing unsaved to lay over the rows.
  const QStringList stored = results(*context_->newChildContext());
  // Fatal, because the loop below uses one index for both lists.
  ASSERT_EQ(overlaid.size(), stored.size());
  for (qsizetype i = 0; i < stored.size(); ++i) EXPECT_EQ(overlaid[i].toStdString(), stored[i].toStdString());
}

TEST_F(PredicateTest, SortsPutUnsetValuesFirstAndAgreeWithOrWithoutUnsavedChanges) {
  FetchRequest request("DocumentSchema");
  request.sortDescriptors = {{"gross", true}};
  // Captures the request by reference, so later changes to its sort, limit and offset take effect
  // at the next call.
  auto order = [&] {
    QStringList result;
    auto records = context_->execute(request, nullptr);
    for (const auto& r : records.value()) result << r->primitiveValue("uid").toString();
    return result.join("");
  };
  // E has no amount and comes first; then follow -20, 0, 9, 99.5, 100 and 1000.50. Compared as
  // text, 1000.50 would come before 9.
  EXPECT_EQ(order(), "ECGFBAD");
  request.sortDescriptors = {{"title", true, SortDescriptor::Comparison::LocalizedCaseInsensitive}};
  QString stored = order();
  EXPECT_TRUE(stored.startsWith("E")) << stored.toStdString();
  // The edited attribute is neither sorted by nor filtered on, so the order must stay as it was
  // while the context now has an unsaved change to consider.
  fetchAll("DocumentSchema")[0]->setSilentPrimitiveValue("notes", QString("forces the in-memory path"));
  EXPECT_EQ(order(), stored);
  request.sortDescriptors = {{"date", false}};
  request.fetchLimit = 2;
  // By descending date the rows run G, F, E, C, B, A and last D, which has no date. Skipping one
  // and taking two leaves F and E. The unsaved note is still pending, so the window is cut with a
  // change in play.
  request.fetchOffset = 1;
  EXPECT_EQ(order(), "FE");
}

TEST_F(PredicateTest, TheTextIndexFollowsChangesAndDeletions) {
  auto find = [&](const char* word) {
    return uids(fetchAll("DocumentSchema", Predicate::format("content CONTAINS[cd] %@", {word})));
  };
  for (const auto& r : fetchAll("DocumentSchema")) {
    QString uid = r->primitiveValue("uid").toString();
    if (uid == "A") r->setKVOPrimitiveValue("content", QString("Neue Gebühr"));
    if (uid == "B") context_->deleteObject(r);
  }
  ASSERT_TRUE(qySaveAndHandleError(*context_));
  // The searches run on a reopened store, so they rely on what the save wrote and not on records
  // still in memory.
  reopen();
  EXPECT_EQ(find("gebuhr"), (std::set<QString>{"A"}));
  // A lost the word when its text was replaced, and B is gone altogether, which leaves five of the
  // seven rows.
  EXPECT_EQ(find("rechnung"), (std::set<QString>{"C", "D", "E", "F", "G"}));
}

// Each save's index entry must be exactly what the next save removes again: the words of a
// text in between are never found afterwards, and texts that did not change stay findable.
TEST_F(PredicateTest, TheTextIndexFollowsSuccessiveChangesOfOneRecord) {
  auto find = [&](const char* key, const char* word) {
    return uids(fetchAll("DocumentSchema", Predicate::format(QString("%1 CONTAINS[cd] %@").arg(key), {word})));
  };
  // Taken before the edits as the reference for the title, which none of the saves below touches.
  const std::set<QString> byTitle = find("title", "gmbh");
  ASSERT_TRUE(byTitle.count("A"));
  // Saves after each change, so every call replaces the index entry left by the one before.
  auto setContentOfA = [&](const QString& text) {
    for (const auto& r : fetchAll("DocumentSchema"))
      if (r->primitiveValue("uid").toString() == "A") r->setKVOPrimitiveValue("content", text);
    ASSERT_TRUE(qySaveAndHandleError(*context_));
  };
  setContentOfA(QString("Neue Gebühr"));
  // The surrogate has no UTF-8 form, so the text in memory and the stored text differ. The next
  // save must take out the entry in its stored form, or "zweite" would still be found afterwards.
  setContentOfA(QString("Zweite Mahnung ") + QChar(0xD800));  // a lone surrogate, stored as U+FFFD
  setContentOfA(QString("Dritte Mahnung"));
  reopen();
  EXPECT_EQ(find("content", "gebuhr"), std::set<QString>{});
  EXPECT_EQ(find("content", "zweite"), std::set<QString>{});
  EXPECT_EQ(find("content", "dritte"), (std::set<QString>{"A"}));
  EXPECT_EQ(find("title", "gmbh"), byTitle);
  // The folded texts: the changed one follows, the unchanged title stays.
  auto begins = [&](const char* key, const char* start) {
    return uids(fetchAll("DocumentSchema", Predicate::format(QString("%1 BEGINSWITH[cd] %@").arg(key), {start})));
  };
  EXPECT_EQ(begins("content", "dritte m"), (std::set<QString>{"A"}));
  EXPECT_EQ(begins("content", "neue"), std::set<QString>{});
  EXPECT_EQ(begins("content", "text of a"), std::set<QString>{});
  EXPECT_EQ(begins("title", "muller gm"), (std::set<QString>{"A"}));
}

// A contentless index forgets a row only when told the texts it was given, which the folded
// texts beside it keep: a change takes those out even where the row's stored texts no longer
// fold to them (texts folded by an earlier folding), and the unchanged texts stay as indexed.
TEST_F(PredicateTest, AChangeTakesOutTheTextsTheIndexWasGiven) {
  auto find = [&](const char* key, const char* needle) {
    return uids(fetchAll("DocumentSchema", Predicate::format(QString("%1 CONTAINS[cd] %@").arg(key), {needle})));
  };
  // Puts the file's own texts at odds with the search tables: A now reads "Zulu Werke" and
  // "Quartz", while the index still holds the words of "Müller GmbH" and "Text of A". The content
  // lives in a table of its own and is reached through the row number.
  changeStoreFile({"UPDATE DocumentSchema SET title = 'Zulu Werke' WHERE uid = 'A'",
                   "UPDATE DocumentSchema_large SET content = 'Quartz' WHERE qd_row = "
                   "(SELECT qd_row FROM DocumentSchema WHERE uid = 'A')"});
  // Only the title is changed through the context. The content is left alone, so its index entry
  // must survive the save.
  for (const auto& r : fetchAll("DocumentSchema"))
    if (r->primitiveValue("uid").toString() == "A") r->setKVOPrimitiveValue("title", QString("Bravo Bau"));
  ASSERT_TRUE(qySaveAndHandleError(*context_));
  reopen();
  const std::set<QString> none, onlyA{"A"};
  // Needles of two characters test the short index and longer ones the trigram index. "gmbh" must
  // vanish although the row no longer contained it; "ob" must not appear, since "bravo bau" has a
  // blank between those letters; "of a w" still finds A, whose content was not indexed anew.
  const struct {
    const char* key;
    const char* needle;
    std::set<QString> expected;
  } cases[] = {
      {"title", "gmbh", none},     {"title", "gm", none},       {"title", "zulu", none},
      {"title", "bravo", onlyA},   {"title", "ob", none},       {"title", "vo", onlyA},
      {"content", "quartz", none}, {"content", "tz", none},     {"content", "of a w", onlyA},
  };
  for (const auto& c : cases) EXPECT_EQ(find(c.key, c.needle), c.expected) << c.key << " " << c.needle;
  // The folded start of the content is likewise kept as it was, although the stored text now reads
  // "Quartz".
  EXPECT_EQ(uids(fetchAll("DocumentSchema", Predicate::format("content BEGINSWITH[cd] %@", {"text of a"}))), onlyA);
}

// Without its folded texts a row's index entry is taken out by its own texts, and the change
// stores the folded texts whole again.
TEST_F(PredicateTest, AChangeOfARowWithoutFoldedTextsIndexesItWhole) {
  // Removes just B's folded texts. Its row and its entry in the text index remain, so the next
  // save lacks the copy it would otherwise use to take the entry out.
  changeStoreFile({"DELETE FROM DocumentSchema_folded WHERE qd_row = (SELECT qd_row FROM DocumentSchema WHERE uid = 'B')"});
  for (const auto& r : fetchAll("DocumentSchema"))
    if (r->primitiveValue("uid").toString() == "B") r->setKVOPrimitiveValue("title", QString("Delta Bank"));
  ASSERT_TRUE(qySaveAndHandleError(*context_));
  reopen();
  auto found = [&](const char* format, const char* needle) {
    return uids(fetchAll("DocumentSchema", Predicate::format(format, {needle})));
  };
  // B is gone from this search, so its old title was removed from the index even without the
  // folded copy.
  EXPECT_EQ(found("title CONTAINS[cd] %@", "muller"), (std::set<QString>{"A", "C"}));
  EXPECT_EQ(found("title CONTAINS[cd] %@", "delta"), (std::set<QString>{"B"}));
  EXPECT_EQ(found("title BEGINSWITH[cd] %@", "delta b"), (std::set<QString>{"B"}));
  // The content was never edited, yet it has to be found both inside and from its start: restoring
  // only the changed title would leave the second search without B.
  EXPECT_EQ(found("content CONTAINS[cd] %@", "of b"), (std::set<QString>{"B"}));
  EXPECT_EQ(found("content BEGINSWITH[cd] %@", "text of b"), (std::set<QString>{"B"}));
}

// The filter leaves A, B, D, E and G. Their contacts are C1 for A and D, unset for B and E, and
// empty for G.
TEST_F(PredicateTest, GroupedCountsComeFromTheStore) {
  GroupedCountRequest request("DocumentSchema");
  request.predicate = Predicate::format("(deleted_ <> TRUE)");
  request.groupByKeys = {"contact"};
  auto rows = context_->execute(request, nullptr);
  ASSERT_TRUE(rows);
  std::map<QString, int64_t> counts;
  // The default text stands in for an unset contact, which keeps that group apart from the one
  // whose contact is the empty text.
  for (const Value& row : *rows) counts[row["contact"].toString("<none>")] = row["count"].toInt();
  EXPECT_EQ(counts, (std::map<QString, int64_t>{{"<none>", 2}, {"C1", 2}, {"", 1}}));
  // A grouped count gives an error for a predicate that SQL cannot express, with details filled
  // in, instead of returning rows.
  request.predicate = Predicate::format("title == contact");  // two key paths: no SQL
  StoreError error;
  EXPECT_FALSE(context_->execute(request, &error));
  EXPECT_FALSE(error.details.isEmpty());
}

TEST(PredicateParserTest, BadFormatsAreRejectedWithAReason) {
  // One fault each: a missing operand, too few arguments, an open parenthesis, an unknown
  // operator, trailing text, too many arguments, a key that is not text, an unknown option letter
  // and an open quote.
  const std::vector<std::pair<const char*, std::vector<Value>>> kBad = {
      {"uid ==", {}},       {"uid = %@", {}},          {"(uid == 'a'", {}}, {"uid ~ 'a'", {}},
      {"uid == 'a' x", {}}, {"uid == 'a'", {"extra"}}, {"%K == 1", {int64_t{3}}}, {"title ==[x] 'a'", {}},
      {"'unterminated", {}}};
  for (const auto& [format, arguments] : kBad) {
    QString error;
    EXPECT_FALSE(Predicate::parse(format, arguments, &error)) << format;
    EXPECT_FALSE(error.isEmpty()) << format;
  }
  // format() has no way to report an error, so a bad format becomes a predicate that matches
  // nothing. A caller who needs the reason has to use parse().
  EXPECT_EQ(Predicate::format("uid ==").kind(), Predicate::Kind::False);
}

// Needs only the shared model, as compiling a predicate opens no store. The quote inside the
// argument must not reach the SQL text, where it would end a literal; the value travels as the one
// binding instead.
TEST(PredicateParserTest, ValuesAreBoundNotSpliced) {
  const EntityDescription& entity = *ObjectModel::shared()->entity(u"DocumentSchema");
  auto predicate = Predicate::format("title == %@", {"x' OR 1=1 --"});
  CompiledPredicate compiled = compilePredicate(predicate, entity);
  EXPECT_FALSE(compiled.where.sql.contains("OR 1=1"));
  ASSERT_EQ(compiled.where.bindings.size(), 1u);
}

// The keys are compared byte by byte, so their bytes must rise with the numbers. The list includes
// the awkward neighbours: -1.51 lies below -1.5 although its digits are longer, 9.99 lies below
// 10, and zero sits between small values of either sign.
TEST(DecimalKeyTest, KeysSortAsTheNumbersDo) {
  const char* const kAscending[] = {"-1e30", "-1000.5", "-1000", "-999.99", "-1.51", "-1.5", "-0.001", "0",
                                    "0.001", "0.5", "1", "1.5", "1.51", "9.99", "10", "1000.5", "1e30"};
  std::optional<QByteArray> previous;
  for (const char* text : kAscending) {
    Decimal value = Decimal::parse(QString::fromLatin1(text));
    auto key = decimalSortKey(value);
    ASSERT_TRUE(key) << text;
    // The key keeps the full value: turning it back must give an equal number, also for the very
    // large and very small ones.
    EXPECT_EQ(decimalFromSortKey(*key), value) << text;
    // Comparing neighbours is enough, since the order carries over from each pair to the next. The
    // first key has no neighbour before it.
    if (previous) {
      EXPECT_LT(*previous, *key) << text;
    }
    previous = key;
  }
  // Not-a-number has no place in the order and so gets no key, and bytes that do not form a key
  // are refused instead of being read as some number.
  EXPECT_FALSE(decimalSortKey(Decimal::nan()));
  EXPECT_FALSE(decimalFromSortKey("2abc"));
}

}  // namespace
}  // namespace qd
