// Tags of documents: the stored uid object, the tag records and titles, one-tag changes,
// whole sets, tags by title, and deleted or unknown tags.

#include "model_fixture.h"

#include "model/document_tags.h"
#include "model/record_lookup.h"

#include <algorithm>
#include <atomic>

namespace qd {
namespace {

class DocumentTagsTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    document_ = DocumentSchema::qyMakeDocumentSchemaWithMOC(moc());
  }
  std::shared_ptr<TagSchema> tag(const QString& title) {
    return insertRecord<TagSchema>(std::nullopt, title, moc());
  }
  // Reads the raw attribute, so tests can compare the exact JSON text and not just its meaning.
  QByteArray stored() const { return document_->primitiveValue("tagsJson").toBytes(); }
  // Writes past the tag functions, which is how the tests bring in shapes those functions would
  // not produce.
  void store(const QByteArray& bytes) { document_->setValue("tagsJson", bytes); }
  static QStringList sorted(QStringList list) {
    list.sort();
    return list;
  }
  // Goes through the tag records, unlike qyTagsUIDList, which reads the attribute. A uid without a
  // usable record shows up only there.
  QStringList tagUids() const {
    QStringList uids;
    for (const auto& t : qyTags(*document_)) uids << t->uid();
    return sorted(uids);
  }

  std::shared_ptr<DocumentSchema> document_;
};

TEST_F(DocumentTagsTest, NewDocumentHasNoTagsAndNoAttribute) {
  EXPECT_TRUE(qyTagsUIDList(*document_).isEmpty());
  EXPECT_TRUE(qyTags(*document_).empty());
  EXPECT_EQ(qyTagsAsCommaSeparatedString(*document_), "");
  // Checked after the three reads, so it also shows that reading does not create the attribute.
  EXPECT_TRUE(document_->primitiveValue("tagsJson").isNone());
}

TEST_F(DocumentTagsTest, OneTagAtATime) {
  auto travel = tag("Travel");
  qySetTag(*document_, travel->uid(), true);
  EXPECT_EQ(stored(), "{\"" + travel->uid().toUtf8() + "\":true}");
  EXPECT_EQ(tagUids(), QStringList{travel->uid()});

  // Clearing removes the key instead of writing false, and the last one leaves an empty object,
  // not a missing value.
  qySetTag(*document_, travel->uid(), false);
  EXPECT_EQ(stored(), "{}");
  // An array holds no tags either, but its text differs from {}, which makes the rewrite visible.
  store("[]");
  qySetTag(*document_, travel->uid(), false);
  EXPECT_EQ(stored(), "{}") << "clearing a tag that is not set still rewrites the attribute";
}

TEST_F(DocumentTagsTest, WholeSetsReplaceTheObject) {
  auto a = tag("Alpha");
  auto b = tag("Beta");
  // The tag given twice ends up once, since the uids are the keys of the stored object.
  setQyTags(*document_, {a, b, a});
  EXPECT_EQ(sorted(qyTagsUIDList(*document_)), sorted({a->uid(), b->uid()}));
  setQyTags(*document_, {});
  EXPECT_EQ(stored(), "{}");
}

TEST_F(DocumentTagsTest, FalseEntriesAreIgnoredAndKept) {
  // No records exist for these uids, and the uid list needs none.
  store(R"({"uid-a":true,"uid-b":false})");
  EXPECT_EQ(qyTagsUIDList(*document_), QStringList{"uid-a"});
  qySetTag(*document_, "uid-c", true);
  EXPECT_EQ(stored(), R"({"uid-a":true,"uid-b":false,"uid-c":true})");
}

TEST_F(DocumentTagsTest, OtherShapesReadAsNoTagsAndAreReplaced) {
  // One value that is not a Boolean, such as 1 or "true", makes the whole object unreadable, just
  // like an array, broken JSON or null.
  for (const char* text : {R"(["uid-a","uid-b"])", R"({"uid-a":1})", R"({"uid-a":"true"})", "{", "null"}) {
    store(text);
    // Made anew for each shape, so the count below covers this read only.
    LogRecorder log;
    EXPECT_TRUE(qyTagsUIDList(*document_).isEmpty()) << text;
    EXPECT_EQ(log.count(kLogWarning, "#tags"), 0) << "unreadable tags are no warning";
    qySetTag(*document_, "uid-c", true);
    // Nothing of the unreadable value is merged: uid-a is gone and only the new tag remains.
    EXPECT_EQ(stored(), R"({"uid-c":true})") << text;
  }
}

TEST_F(DocumentTagsTest, DeletedTagStaysInTheUidListWithAWarning) {
  auto kept = tag("Kept");
  auto gone = tag("Gone");
  setQyTags(*document_, {kept, gone});
  // Sets a flag on the tag only. The document's stored object keeps both uids, hence the 2 and 1
  // in the warning.
  gone->setQyIsDeleted(true);
  LogRecorder log;
  EXPECT_EQ(tagUids(), QStringList{kept->uid()});
  // Counted right after the single read in tagUids(), before the later calls can read the tags
  // again.
  EXPECT_EQ(log.count(kLogWarning, "#tags uid count 2 does not match tags count 1"), 1);
  EXPECT_EQ(qyTagsUIDList(*document_).size(), 2);
  EXPECT_EQ(qyTagsAsCommaSeparatedString(*document_), "Kept");
}

TEST_F(DocumentTagsTest, DocumentWithoutContextFindsNoTags) {
  auto travel = tag("Travel");
  qySetTag(*document_, travel->uid(), true);
  // The shared pointer keeps the record alive while its context is destroyed.
  reopen();  // the document's context goes away; the document stays readable
  ASSERT_EQ(document_->context(), nullptr);
  LogRecorder log;
  EXPECT_TRUE(qyTags(*document_).empty());
  EXPECT_EQ(log.count(kLogWarning, "#tags no moc found for {\"" + travel->uid() + "\":true}"), 1);
  // The uids come from the attribute, so they stay available where the records cannot be looked
  // up.
  EXPECT_EQ(qyTagsUIDList(*document_), QStringList{travel->uid()});
}

TEST_F(DocumentTagsTest, TitlesAreSortedIgnoringCaseAndUntitledTagsLeftOut) {
  auto untitled = tag("x");
  untitled->setValue("title", Value());
  setQyTags(*document_, {tag("gamma"), tag("beta"), tag("Alpha"), untitled});
  // The untitled tag leaves neither an empty entry nor an extra comma.
  EXPECT_EQ(qyTagsAsCommaSeparatedString(*document_), "Alpha, beta, gamma");
}

TEST_F(DocumentTagsTest, TitlesFindTagsIgnoringCaseAndDiacritics) {
  auto travel = tag("Travel");
  auto muenchen = tag(QStringLiteral("München"));
  ASSERT_TRUE(qySaveAndHandleError(moc()));
  // Four spellings stand for two records: MUNCHEN finds München once case and the umlaut are
  // disregarded. The total of 2 below shows that no tag was added.
  qyTagsSetByString(*document_, {"Travel", "travel", QStringLiteral("MUNCHEN"), QStringLiteral("münchen")});
  EXPECT_EQ(tagUids(), sorted({travel->uid(), muenchen->uid()}));
  EXPECT_EQ(all<TagSchema>(moc()).size(), 2u);
}

TEST_F(DocumentTagsTest, UnknownTitleMakesASavedTag) {
  // Saves the new document first, so the pending changes seen at the end can only come from
  // setting its tags.
  ASSERT_TRUE(qySaveAndHandleError(moc()));
  // The trailing blank is kept in the title, and naming the same new title twice makes one tag.
  qyTagsSetByString(*document_, {QStringLiteral("Büro "), QStringLiteral("Büro ")});
  auto tags = qyTags(*document_);
  ASSERT_EQ(tags.size(), 1u);
  EXPECT_EQ(tags.front()->title(), QStringLiteral("Büro ")) << "titles are used as given";
  EXPECT_FALSE(tags.front()->isInserted()) << "saved at once";
  EXPECT_TRUE(moc().hasChanges()) << "the document's new tags wait for its own save";
}

// Import batches run in child contexts side by side, and their documents name the same new
// tags: each title makes one tag, whichever child asks first.
TEST_F(DocumentTagsTest, ChildrenSideBySideNamingNewTitlesMakeOneTagEach) {
  constexpr int kChildren = 6;
  QStringList titles;
  for (int i = 0; i < 12; ++i) titles << QStringLiteral("Tag %1").arg(i);
  std::vector<std::unique_ptr<ObjectContext>> children;
  // Sized up front, so each child writes to its own element and the vector never grows while they
  // run.
  std::vector<std::string> assigned(kChildren);
  std::atomic<int> finished{0};
  for (int i = 0; i < kChildren; ++i) {
    children.push_back(moc().newChildContext());
    // The children vector may reallocate as it grows, which moves the owning pointers but not the
    // contexts, so the raw pointer stays valid.
    ObjectContext* child = children.back().get();
    child->perform([&, child, i] {
      auto document = DocumentSchema::qyMakeDocumentSchemaWithMOC(*child);
      // Every child names the titles in another order, and in another spelling.
      QStringList mine = titles;
      // The offset must not pass the 12 titles. With 6 children it reaches 10; 8 children would
      // need 14, beyond the end.
      std::rotate(mine.begin(), mine.begin() + 2 * i, mine.end());
      // Odd children ask for TAG 3 where even ones ask for Tag 3, and both must get the same
      // record.
      if (i % 2) std::transform(mine.begin(), mine.end(), mine.begin(), [](const QString& t) { return t.toUpper(); });
      qyTagsSetByString(*document, mine);
      QStringList uids;
      for (const auto& tag : qyTags(*document)) uids << tag->uid();
      uids.sort();
      assigned[i] = uids.join(' ').toStdString();
      // Comes last, so once the count is complete every child's result has been written.
      ++finished;
    });
  }
  ASSERT_TRUE(spinUntil([&] { return finished == kChildren; }));
  children.clear();
  // Makes sure the first child really got 12 tags; otherwise equal but empty results would pass
  // the comparison below.
  ASSERT_EQ(QString::fromStdString(assigned[0]).split(' ').size(), titles.size());
  ASSERT_TRUE(qySaveAndHandleError(moc()));
  for (int i = 1; i < kChildren; ++i) EXPECT_EQ(assigned[i], assigned[0]) << "child " << i;
  // Counts the tags again after reopening, so duplicates that reached the store would show as more
  // than 12.
  reopen();
  EXPECT_EQ(all<TagSchema>(moc()).size(), size_t(titles.size()));
}

}  // namespace
}  // namespace qd
