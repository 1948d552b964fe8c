// The joined tag titles the store keeps for searches follow every change that alters them:
// a tag renamed, deleted (flagged or removed), given another uid or added for a uid a
// document already lists, a document's tag list changed; and a store without them gets them
// at opening.

#include "store_fixture.h"

#include <sqlite3.h>

#include <functional>
#include <set>

namespace qd {
namespace {

// Holds a small library in which documents name tags by uid, as the keys of tagsJson. The helpers
// change the open context without saving, so a test saves before it searches.
class TitleListsTest : public StoreTest {
 public:
  // The documents cover the ways to a short or empty list: D lists a tag that starts out flagged
  // deleted, E has no tagsJson, F sets a uid to false, and G lists a uid that no tag has yet. At
  // first A gives "Miete, Rent", F "Miete", D "2024 Q1", and C, E and G nothing.
  void SetUp() override {
    StoreTest::SetUp();
    tag("rent", "Rent");
    tag("miete", "Miete");
    tag("q1", "2024 Q1");
    tag("old", "Öl", true);
    document("A", R"({"miete":true,"rent":true})");
    document("B", R"({"rent":true})");
    document("C", R"({})");
    document("D", R"({"old":true,"q1":true})");
    document("E", nullptr);
    document("F", R"({"rent":false,"miete":true})");
    document("G", R"({"later":true})");
    ASSERT_TRUE(qySaveAndHandleError(*context_));
  }

  void tag(const QString& uid, const QString& title, bool deleted = false) {
    RecordPtr record = context_->insertNewObject("TagSchema");
    record->setKVOPrimitiveValue("uid", uid);
    record->setKVOPrimitiveValue("title", title);
    if (deleted) record->setKVOPrimitiveValue("deleted_", true);
  }
  // A null tags leaves tagsJson unset, a different state from the empty object of document C.
  void document(const QString& uid, const char* tags) {
    RecordPtr record = insertDocument(uid);
    if (tags) record->setKVOPrimitiveValue("tagsJson", QByteArray(tags));
  }
  void remove(const QString& entity, const QString& uid) { context_->deleteObject(record(entity, uid)); }
  // Looks the record up anew at each call, so no step holds a pointer across a reopen. An unknown
  // uid gives null, so callers name one that exists at that step.
  RecordPtr record(const QString& entity, const QString& uid) {
    std::vector<RecordPtr> found = fetchAll(entity, Predicate::format("uid == %@", {uid}));
    return found.empty() ? nullptr : found.front();
  }
  // Runs the predicate as a fetch and as a count and expects both to agree. A failed count becomes
  // -1, which no set size equals.
  std::set<QString> found(const char* format, const QString& text) {
    std::set<QString> uids;
    const Predicate predicate = Predicate::format(QString::fromUtf8(format), {text});
    for (const RecordPtr& record : fetchAll("DocumentSchema", predicate)) uids.insert(record->primitiveValue("uid").toString());
    FetchRequest request("DocumentSchema");
    request.predicate = predicate;
    EXPECT_EQ(context_->count(request, nullptr).value_or(-1), static_cast<int64_t>(uids.size()));
    return uids;
  }
};

constexpr const char* kBegins = "qyTagsAsCommaSeparatedString BEGINSWITH[cd] %@";
constexpr const char* kContains = "qyTagsAsCommaSeparatedString CONTAINS[cd] %@";
constexpr const char* kNotBegins = "NOT (qyTagsAsCommaSeparatedString BEGINSWITH[cd] %@)";
constexpr const char* kEquals = "qyTagsAsCommaSeparatedString ==[cd] %@";

struct Search {
  const char* format;
  const char* text;
  std::set<QString> documents;
};

// Changes add up: the expected documents are those after this change and all before it, so steps
// can't be reordered or dropped on their own.
struct Step {
  const char* change;
  std::function<void(TitleListsTest&)> apply;
  std::vector<Search> searches;
};

TEST_F(TitleListsTest, SearchesFollowEveryChangeOfTheJoinedTitles) {
  // Titles are joined in sorted order, so renaming Rent to Acker turns A from "Miete, Rent" into
  // "Acker, Miete". [cd] ignores case and diacritics: "ol" finds "Öl" once that tag is restored,
  // and the lone combining accent U+0301 acts like an empty text.
  const std::vector<Step> steps = {
      {"as saved",
       [](TitleListsTest&) {},
       {{kBegins, "miete", {"A", "F"}},
        {kContains, "rent", {"A", "B"}},
        {kEquals, "miete, rent", {"A"}},
        {kContains, "e, r", {"A"}},
        {kBegins, "2024 q1", {"D"}},
        {kContains, "ol", {}},
        {kNotBegins, "m", {"B", "C", "D", "E", "G"}},
        {kEquals, "", {"C", "E", "G"}},
        {kContains, "\u0301", {"A", "B", "C", "D", "E", "F", "G"}},
        {kEquals, "\u0301", {"C", "E", "G"}}}},
      {"a tag renamed: the order of the joined titles changes",
       [](TitleListsTest& t) { t.record("TagSchema", "rent")->setKVOPrimitiveValue("title", QString("Acker")); },
       {{kBegins, "acker", {"A", "B"}}, {kEquals, "acker, miete", {"A"}}, {kContains, "rent", {}}}},
      {"a tag flagged deleted",
       [](TitleListsTest& t) { t.record("TagSchema", "miete")->setKVOPrimitiveValue("deleted_", true); },
       {{kEquals, "acker", {"A", "B"}}, {kContains, "miete", {}}, {kEquals, "", {"C", "E", "F", "G"}}}},
      {"a deleted tag restored",
       [](TitleListsTest& t) { t.record("TagSchema", "old")->setKVOPrimitiveValue("deleted_", false); },
       {{kEquals, "2024 q1, ol", {"D"}}, {kContains, "ÖL", {"D"}}}},
      {"a tag removed from the store",
       [](TitleListsTest& t) { t.remove("TagSchema", "q1"); },
       {{kEquals, "ol", {"D"}}, {kContains, "2024", {}}}},
      {"a tag added for a uid a document lists",
       [](TitleListsTest& t) { t.tag("later", "Später"); },
       {{kBegins, "spater", {"G"}}}},
      {"a tag given another uid",
       [](TitleListsTest& t) { t.record("TagSchema", "later")->setKVOPrimitiveValue("uid", QString("sooner")); },
       {{kBegins, "spater", {}}, {kEquals, "", {"C", "E", "F", "G"}}}},
      {"documents' tag lists changed and a document removed",
       [](TitleListsTest& t) {
         // C takes the uid that the tag Später was given in the step before, so it is found. B's
         // unset list and E's unreadable JSON both count as no tags.
         t.record("DocumentSchema", "C")->setKVOPrimitiveValue("tagsJson", QByteArray(R"({"sooner":true})"));
         t.record("DocumentSchema", "B")->setKVOPrimitiveValue("tagsJson", Value());
         t.record("DocumentSchema", "E")->setKVOPrimitiveValue("tagsJson", QByteArray("not json"));
         t.remove("DocumentSchema", "A");
       },
       {{kBegins, "spater", {"C"}}, {kEquals, "acker", {}}, {kEquals, "", {"B", "E", "F", "G"}}}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.change);
    step.apply(*this);
    ASSERT_TRUE(qySaveAndHandleError(*context_));
    // The same searches run on the store as the save left it and again on what a new opening reads
    // from the file.
    for (int pass = 0; pass < 2; ++pass) {
      SCOPED_TRACE(pass == 0 ? "saved" : "reopened");
      for (const Search& search : step.searches)
        EXPECT_EQ(found(search.format, QString::fromUtf8(search.text)), search.documents)
            << search.format << " " << search.text;
      // Runs after the second pass too, so the next change starts from a newly opened context.
      reopen();
    }
  }
}

// A store written before the joined titles were kept gets them at its next opening.
TEST_F(TitleListsTest, StoreWithoutTheJoinedTitlesGetsThemAtOpening) {
  // The fixture lets go of its context before a second connection changes the tables of the same
  // file.
  context_.reset();
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path().toUtf8().constData(), &db), SQLITE_OK);
    // Dropping the whole table, rather than emptying it, leaves the file as if the titles had
    // never been kept.
    EXPECT_EQ(sqlite3_exec(db, "DROP TABLE \"DocumentSchema_qyTagsAsCommaSeparatedString\"", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  reopen();
  EXPECT_EQ(found(kEquals, "miete, rent"), (std::set<QString>{"A"}));
  EXPECT_EQ(found(kBegins, "miete"), (std::set<QString>{"A", "F"}));
  EXPECT_EQ(found(kEquals, ""), (std::set<QString>{"C", "E", "G"}));
}

}  // namespace
}  // namespace qd
