// Reading a few values of listed records in one pass: each position gets its record's values
// as the context sees them, saved or unsaved in the context or an ancestor, and nothing for
// a record deleted there or an id that names no record of the entity.

#include "store_fixture.h"

#include <map>

namespace qd {
namespace {

class ReadValuesTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    for (const char* uid : {"d1", "d2", "d3", "d4"}) ids_.push_back(insertDocument(uid, QString("saved %1").arg(uid))->objectId());
    ASSERT_FALSE(context_->save());
  }
  RecordPtr document(size_t index) const { return context_->existingObject(ids_[index]); }
  // "uid: title" by position, as the context reads the ids.
  static std::map<size_t, QString> read(ObjectContext& context, const std::vector<ObjectId>& ids) {
    std::map<size_t, QString> read;
    StoreError error;
    const bool ok = context.readValues("DocumentSchema", ids, {"uid", "title"},
                                       [&](size_t position, std::vector<Value>& values) {
                                         EXPECT_FALSE(read.count(position)) << position;
                                         // Taken, as a visitor may: a second position of the
                                         // same record must not see what is left.
                                         const std::vector<Value> taken = std::move(values);
                                         read[position] = taken[0].toString() + ": " + taken[1].toString();
                                       },
                                       &error);
    EXPECT_TRUE(ok) << error.message.toStdString();
    return read;
  }

  std::vector<ObjectId> ids_;
};

TEST_F(ReadValuesTest, EachPositionGetsItsRecordsValuesOnlyForExistingRecordsOfTheEntity) {
  const ObjectId contact = context_->insertNewObject("ContactSchema")->objectId();
  ASSERT_FALSE(context_->save());
  const ObjectId unknown{ids_[0].entity, 999999};
  // Out of store order, one id twice, an id of another entity, an unknown and an invalid id.
  const std::vector<ObjectId> listed{ids_[3], ids_[1], contact, ids_[3], unknown, ObjectId{}, ids_[0]};
  EXPECT_EQ(read(*context_, listed), (std::map<size_t, QString>{
                                         {0, "d4: saved d4"}, {1, "d2: saved d2"}, {3, "d4: saved d4"},
                                         {6, "d1: saved d1"}}));
  EXPECT_TRUE(read(*context_, {}).empty());
}

TEST_F(ReadValuesTest, UnsavedChangesOfTheContextAndItsAncestorsCount) {
  // In the main context: d1 retitled, d2 deleted, d5 made.
  document(0)->setKVOPrimitiveValue("title", "changed d1");
  context_->deleteObject(document(1));
  const ObjectId made = insertDocument("d5", "made d5")->objectId();
  std::vector<ObjectId> listed = ids_;
  listed.push_back(made);
  const std::map<size_t, QString> inMain{{0, "d1: changed d1"}, {2, "d3: saved d3"}, {3, "d4: saved d4"},
                                         {4, "d5: made d5"}};
  EXPECT_EQ(read(*context_, listed), inMain);

  // A child sees them and lays its own over them: d3 retitled, d5 deleted, d4's uid changed
  // (its stored title stays).
  std::unique_ptr<ObjectContext> child = context_->newChildContext();
  std::map<size_t, QString> inParent, inChild;
  child->performAndWait([&] {
    inParent = read(*child, listed);
    child->existingObject(ids_[2])->setKVOPrimitiveValue("title", "child d3");
    child->existingObject(ids_[3])->setKVOPrimitiveValue("uid", "d4'");
    child->deleteObject(child->existingObject(made));
    inChild = read(*child, listed);
  });
  EXPECT_EQ(inParent, inMain);
  EXPECT_EQ(inChild, (std::map<size_t, QString>{{0, "d1: changed d1"}, {2, "d3: child d3"}, {3, "d4': saved d4"}}));
  // The parent still reads its own state.
  EXPECT_EQ(read(*context_, listed), inMain);
}

TEST_F(ReadValuesTest, AKeyThatIsNoStoredAttributeIsAnError) {
  StoreError error;
  int visits = 0;
  EXPECT_FALSE(context_->readValues("DocumentSchema", ids_, {"uid", "qyContactTitle"},
                                    [&](size_t, std::vector<Value>&) { ++visits; }, &error));
  EXPECT_EQ(visits, 0);
  EXPECT_FALSE(error.message.isEmpty());
  EXPECT_FALSE(context_->readValues("NoSuchSchema", ids_, {"uid"}, [&](size_t, std::vector<Value>&) { ++visits; },
                                    &error));
}

}  // namespace
}  // namespace qd
