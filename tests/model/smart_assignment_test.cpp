// Contacts guessed from earlier documents of the same sender, the category a contact brings
// along, and assignments handed on to the documents that have none yet.

#include "model_fixture.h"

#include "model/record_lookup.h"
#include "model/smart_assignment.h"
#include "model/vx_classifier.h"

#include <vector>

namespace qd {
namespace {

// Each test files earlier documents through file(), makes a document through document(), runs one
// of the assigning functions on it and compares the outcome as the short text that assignment()
// builds. A row of Earlier says who sent a document, what it already carries and in which State it
// sits. The records live in the context moc() of the fixture, so filed rows stay visible to later
// steps of the same test, and the table tests empty the store before each row. Contacts and
// categories are plain uids such as "A" or "X", mostly without a record behind them.
enum class State { Live, Archived, Deleted, Unsaved };

// A letterhead per sender number, each with its own fingerprint.
QString letterhead(int sender) {
  // Three equal letters make the one word that differs between senders: 0 gives "Firmaaa", 1 gives
  // "Firmbbb". Sender numbers must stay within 0 to 25 to remain letters.
  return QStringLiteral("Firm%1 Trading Ltd\nHarbour Road Bristol").arg(QString(3, QChar(u'a' + sender)));
}

// One row of a filing table. The state comes last and has a default, so a row for a live document
// can leave it out.
struct Earlier {
  int sender;
  const char* contact;   // null: none
  const char* category;  // null: none
  State state = State::Live;
};

class SmartAssignmentTest : public ModelTest {
 protected:
  // A document of the sender as the import files it (content and its fingerprint), unsaved.
  std::shared_ptr<DocumentSchema> document(int sender, const char* contact = nullptr, const char* category = nullptr,
                                           State state = State::Unsaved) {
    auto doc = DocumentSchema::qyMakeDocumentSchemaWithMOC(moc());
    // The invoice lines are the same for all senders, so the letterhead alone tells two senders
    // apart.
    const QString content = letterhead(sender) + "\nInvoice 42\nTotal 12.00 EUR";
    doc->setValue("content", content);
    doc->setValue("metaData", VXClassifier::tokenStringForContent(content));
    // A null leaves the attribute unset, which is not the same as storing an empty text.
    if (contact) doc->setValue("contact", contact);
    if (category) doc->setValue("category", category);
    // Live and Unsaved set no flag here. Whether a document gets saved depends on when the caller
    // saves the context, not on this function.
    if (state == State::Archived) doc->setValue("archived", true);
    if (state == State::Deleted) doc->setQyIsDeleted(true);
    return doc;
  }
  // The documents in the order given; all saved but the unsaved ones.
  std::vector<std::shared_ptr<DocumentSchema>> file(const std::vector<Earlier>& earlier) {
    // The slots are sized up front because the documents are made in two passes; each lands at the
    // index of its row, so tests can compare by position.
    std::vector<std::shared_ptr<DocumentSchema>> filed(earlier.size());
    for (size_t i = 0; i < earlier.size(); ++i)
      if (earlier[i].state != State::Unsaved)
        filed[i] = document(earlier[i].sender, earlier[i].contact, earlier[i].category, earlier[i].state);
    // The save has to come between the two passes. It writes what is pending in the context, so an
    // unsaved document made before it would be stored as well.
    EXPECT_TRUE(qySaveAndHandleError(moc()));
    // A slot still null marks an unsaved row. The state is not passed on, as the default of
    // document() is already Unsaved.
    for (size_t i = 0; i < earlier.size(); ++i)
      if (!filed[i]) filed[i] = document(earlier[i].sender, earlier[i].contact, earlier[i].category);
    return filed;
  }
  // Gives each table row an empty store; documents of the row before would otherwise join the
  // count. A failing ASSERT leaves this helper but not the test that called it.
  void removeAllDocuments() {
    for (const auto& doc : all<DocumentSchema>(moc())) moc().deleteObject(doc);
    ASSERT_TRUE(qySaveAndHandleError(moc()));
  }
  // Contact, slash, category, with "-" for a missing one: a document with contact A and no
  // category reads "A/-".
  static QString assignment(const DocumentSchema& doc) {
    return doc.text("contact").value_or("-") + "/" + doc.text("category").value_or("-");
  }
};

TEST_F(SmartAssignmentTest, GuessIsTheContactMostDocumentsOfTheSenderName) {
  struct Case {
    const char* what;
    std::vector<Earlier> earlier;
    std::optional<QString> guess;
  };
  // The votes are counted per contact and the leader must stand alone. Three B against two A give
  // B; two against two give no guess; one A, one B and two C give C, since the tie lies below the
  // leader. In the rows about trashed, deleted, unsaved and foreign documents, A has two votes
  // that must be ignored against one valid B, so counting them would turn the result to A.
  const std::vector<Case> cases{
      {"more documents win", {{0, "A", nullptr}, {0, "A", nullptr}, {0, "B", nullptr}, {0, "B", nullptr}, {0, "B", nullptr}}, "B"},
      {"one document is enough", {{0, "A", "X"}}, "A"},
      {"equal counts guess nothing", {{0, "A", nullptr}, {0, "B", nullptr}, {0, "A", nullptr}, {0, "B", nullptr}}, std::nullopt},
      {"a tie below the leader does not matter", {{0, "A", nullptr}, {0, "B", nullptr}, {0, "C", nullptr}, {0, "C", nullptr}}, "C"},
      {"documents in the trash do not count",
       {{0, "A", nullptr, State::Archived}, {0, "A", nullptr, State::Archived}, {0, "B", nullptr}}, "B"},
      {"deleted documents do not count",
       {{0, "A", nullptr, State::Deleted}, {0, "A", nullptr, State::Deleted}, {0, "B", nullptr}}, "B"},
      {"documents without contact do not count", {{0, nullptr, "X"}, {0, nullptr, "X"}, {0, "B", nullptr}}, "B"},
      {"other senders do not count", {{1, "A", nullptr}, {1, "A", nullptr}, {0, "B", nullptr}}, "B"},
      {"only trashed documents: no guess", {{0, "A", nullptr, State::Archived}}, std::nullopt},
      {"unsaved documents do not count", {{0, "A", nullptr, State::Unsaved}, {0, "A", nullptr, State::Unsaved}, {0, "B", nullptr}}, "B"},
      {"nothing filed", {}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    removeAllDocuments();
    file(c.earlier);
    // Made after filing and never saved; it has the letterhead of sender 0 and no contact of its
    // own.
    auto fresh = document(0);
    EXPECT_EQ(qyGuessContact(*fresh), c.guess);
  }
}

// Two documents of one sender name different contacts. Asked for either, the guess is the contact
// of the other one; if the document counted itself, the votes would stand one to one and there
// would be no guess.
TEST_F(SmartAssignmentTest, TheDocumentItselfDoesNotCount) {
  const auto filed = file({{0, "A", nullptr}, {0, "B", nullptr}});
  EXPECT_EQ(qyGuessContact(*filed[1]), "A");
  EXPECT_EQ(qyGuessContact(*filed[0]), "B");
}

TEST_F(SmartAssignmentTest, TheFingerprintIsTakenFromTheContentNotFromMetaData) {
  file({{0, "A", nullptr}, {1, "B", nullptr}});
  auto doc = document(0);
  // The stored fingerprint now points to sender 1 while the content still shows sender 0. Reading
  // metaData would give B.
  doc->setValue("metaData", VXClassifier::tokenStringForContent(letterhead(1)));
  EXPECT_EQ(qyGuessContact(*doc), "A");
}

// The filed document would yield A for an ordinary document of sender 0, so a missing guess comes
// from the changed attribute alone.
TEST_F(SmartAssignmentTest, NoFingerprintOrNoUidGuessesNothing) {
  file({{0, "A", nullptr}});
  auto shortText = document(0);
  shortText->setValue("content", "Hi there");
  // Confirms the premise: a text this short has an empty fingerprint, which must not be matched
  // against anything.
  EXPECT_EQ(VXClassifier::tokenStringForPosition(*shortText), "");
  EXPECT_FALSE(qyGuessContact(*shortText));

  auto withoutUid = document(0);
  // An empty Value clears the uid; the content and so the fingerprint remain usable.
  withoutUid->setValue("uid", Value());
  EXPECT_FALSE(qyGuessContact(*withoutUid));
}

// The category is looked up by contact, not by sender: the document is from sender 0 and the filed
// ones are from 1 to 3.
TEST_F(SmartAssignmentTest, AContactBringsTheCategoryItsDocumentsCarryMost) {
  struct Case {
    const char* what;
    std::vector<Earlier> earlier;
    QString result;
  };
  // Three X against one Y give X. With a tie or without a categorised document there is no winner,
  // and the K the document started with stays.
  const std::vector<Case> cases{
      {"most carried category", {{1, "A", "X"}, {2, "A", "X"}, {3, "A", "Y"}, {1, "A", "X"}}, "A/X"},
      {"equal counts keep the category", {{1, "A", "X"}, {2, "A", "Y"}}, "A/K"},
      {"no categorised documents keep the category", {{1, "A", nullptr}}, "A/K"},
      {"trashed documents do not count", {{1, "A", "X", State::Archived}, {1, "A", "X", State::Archived}, {1, "A", "Y"}}, "A/Y"},
      {"other contacts' categories do not count", {{1, "B", "Z"}, {1, "B", "Z"}}, "A/K"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    removeAllDocuments();
    file(c.earlier);
    auto doc = document(0, nullptr, "K");
    // The third argument asks for spreading to other documents, the fourth for updating the
    // category.
    qyAssignSmartContactWithUid(*doc, QString("A"), false, true);
    EXPECT_EQ(assignment(*doc), c.result);
  }
}

// The filed document would bring X, as in the test above; with the last argument false K has to
// survive.
TEST_F(SmartAssignmentTest, WithoutCategoryUpdateTheCategoryStays) {
  file({{1, "A", "X"}});
  auto doc = document(0, nullptr, "K");
  qyAssignSmartContactWithUid(*doc, QString("A"), false, false);
  EXPECT_EQ(assignment(*doc), "A/K");
}

TEST_F(SmartAssignmentTest, AContactSpreadsToTheSendersUnassignedDocuments) {
  // Filed and saved first, from another sender, so that contact A has a category X to bring along
  // before the spread starts.
  file({{1, "A", "X"}});
  const auto others = file({
      {0, nullptr, nullptr},                   // a candidate
      {0, nullptr, nullptr, State::Unsaved},   // a candidate not saved yet
      {0, nullptr, "Y"},                       // has a category
      {0, "B", nullptr},                       // has a contact
      {0, nullptr, nullptr, State::Archived},  // in the trash
      {0, nullptr, nullptr, State::Deleted},
      {2, nullptr, nullptr},                   // another sender
  });
  auto doc = document(0);
  qyAssignSmartContactWithUid(*doc, QString("A"), true, true);
  EXPECT_EQ(assignment(*doc), "A/X");
  // In row order. The first two rows take both values, saved or not; a document that already has
  // either a contact or a category is not touched, even to fill the empty half.
  const std::vector<QString> expected{"A/X", "A/X", "-/Y", "B/-", "-/-", "-/-", "-/-"};
  for (size_t i = 0; i < others.size(); ++i) EXPECT_EQ(assignment(*others[i]), expected[i]) << i;
}

// K belongs to the document itself and was not found through contact A, so the candidate receives
// the contact but not K.
TEST_F(SmartAssignmentTest, ASpreadContactWithoutCategoryLeavesTheCandidatesWithout) {
  const auto others = file({{0, nullptr, nullptr}});
  auto doc = document(0, nullptr, "K");
  qyAssignSmartContactWithUid(*doc, QString("A"), true, true);
  EXPECT_EQ(assignment(*doc), "A/K");
  EXPECT_EQ(assignment(*others[0]), "A/-");
}

// Two calls share one candidate: the first does not ask for spreading, the second asks but has no
// fingerprint to find the sender by. Both documents still get the contact themselves.
TEST_F(SmartAssignmentTest, NoSpreadWhenNotAskedOrWithoutFingerprint) {
  const auto others = file({{0, nullptr, nullptr}});
  auto doc = document(0);
  qyAssignSmartContactWithUid(*doc, QString("A"), false, true);
  auto shortText = document(0);
  shortText->setValue("content", "Hi");
  qyAssignSmartContactWithUid(*shortText, QString("A"), true, true);
  EXPECT_EQ(assignment(*doc), "A/-");
  EXPECT_EQ(assignment(*shortText), "A/-");
  EXPECT_EQ(assignment(*others[0]), "-/-");
}

// Spreading is asked for, yet removing a contact neither clears B on one document nor touches the
// unassigned one. The category K stays although its update is asked for too.
TEST_F(SmartAssignmentTest, ClearingTheContactLeavesTheOthersAlone) {
  const auto others = file({{0, "B", "X"}, {0, nullptr, nullptr}});
  auto doc = document(0, "A", "K");
  qyAssignSmartContactWithUid(*doc, std::nullopt, true, true);
  EXPECT_EQ(assignment(*doc), "-/K");
  EXPECT_EQ(assignment(*others[0]), "B/X");
  EXPECT_EQ(assignment(*others[1]), "-/-");
}

// Here the contact links the documents, so the candidate from sender 1 is reached from a document
// of sender 0, while the one of the same sender without contact is not.
TEST_F(SmartAssignmentTest, ACategorySpreadsToTheContactsDocumentsWithoutOne) {
  const auto others = file({
      {1, "A", nullptr},                    // a candidate, of any sender
      {2, "A", "Y"},                        // has a category
      {1, "A", nullptr, State::Archived},   // in the trash
      {1, "B", nullptr},                    // another contact
      {0, nullptr, nullptr},                // no contact
  });
  auto doc = document(0, "A");
  qyAssignSmartCategoryWithUid(*doc, QString("X"), true);
  EXPECT_EQ(assignment(*doc), "A/X");
  const std::vector<QString> expected{"A/X", "A/Y", "A/-", "B/-", "-/-"};
  for (size_t i = 0; i < others.size(); ++i) EXPECT_EQ(assignment(*others[i]), expected[i]) << i;
}

// Three calls run over the same two documents, which must end unchanged: a removal with spreading,
// an assignment without it, and one from a document that has no contact.
TEST_F(SmartAssignmentTest, ACategoryIsNotSpreadWhenRemovedNotAskedOrWithoutContact) {
  const auto others = file({{1, "A", nullptr}, {1, nullptr, nullptr}});
  auto doc = document(0, "A", "K");
  qyAssignSmartCategoryWithUid(*doc, std::nullopt, true);
  EXPECT_EQ(assignment(*doc), "A/-");
  qyAssignSmartCategoryWithUid(*doc, QString("X"), false);
  auto withoutContact = document(0);
  // The second filed document has no contact either. Two missing contacts must not count as equal,
  // or it would receive X.
  qyAssignSmartCategoryWithUid(*withoutContact, QString("X"), true);
  EXPECT_EQ(assignment(*doc), "A/X");
  EXPECT_EQ(assignment(*withoutContact), "-/X");
  EXPECT_EQ(assignment(*others[0]), "A/-");
  EXPECT_EQ(assignment(*others[1]), "-/-");
}

TEST_F(SmartAssignmentTest, AContactByANewTitleIsMadeAndAssignedWithBothUpdates) {
  const auto others = file({{0, nullptr, nullptr}});
  auto doc = document(0);
  // Outer spaces are trimmed and inner runs reduced to one before the title is stored.
  qyAssignContactWithTitle(*doc, "  Firm Trading   Ltd ");
  const auto contacts = all<ContactSchema>(moc());
  ASSERT_EQ(contacts.size(), 1u);
  EXPECT_EQ(contacts[0]->title(), "Firm Trading Ltd");
  // The document refers to the contact by its uid, not by its title.
  EXPECT_EQ(doc->text("contact"), contacts[0]->uid());
  EXPECT_EQ(others[0]->text("contact"), contacts[0]->uid());

  qyAssignContactWithTitle(*doc, "firm trading ltd");
  EXPECT_EQ(all<ContactSchema>(moc()).size(), 1u) << "the title finds the contact, ignoring case";
}

TEST_F(SmartAssignmentTest, ACategoryByTitleFindsTheRecordAndSpreadsIt) {
  auto travel = insertRecord<CategorySchema>("k1", "Travel", moc());
  const auto others = file({{1, "A", nullptr}});
  auto doc = document(0, "A");
  // The title matches regardless of case, so the existing uid k1 is assigned and no second
  // category appears.
  assignCategory(*doc, "TRAVEL");
  EXPECT_EQ(assignment(*doc), "A/k1");
  EXPECT_EQ(assignment(*others[0]), "A/k1");
  EXPECT_EQ(all<CategorySchema>(moc()).size(), 1u);
}

// Spaces alone and the empty text are both blank: the old values stay and no record is made.
TEST_F(SmartAssignmentTest, ABlankTitleChangesNothing) {
  auto doc = document(0, "A", "K");
  qyAssignContactWithTitle(*doc, "   ");
  assignCategory(*doc, "");
  EXPECT_EQ(assignment(*doc), "A/K");
  EXPECT_TRUE(all<ContactSchema>(moc()).empty());
  EXPECT_TRUE(all<CategorySchema>(moc()).empty());
}

// Imports guess in private child contexts, over what the store holds.
TEST_F(SmartAssignmentTest, TheGuessRunsInAChildContext) {
  // The third document is the one without a contact. Its id is taken after the save in file() and
  // carries it into the child context, which must work on its own object.
  const ObjectId id = file({{0, "A", "X"}, {0, "A", "X"}, {0, nullptr, nullptr}})[2]->objectId();
  auto child = moc().newChildContext();
  QString result;
  // The call waits for the block, so capturing by reference is sound and result is filled when it
  // is read. A failing ASSERT leaves just the block; result then stays empty and the last check
  // fails as well.
  child->performAndWait([&] {
    auto doc = std::dynamic_pointer_cast<DocumentSchema>(child->existingObject(id));
    ASSERT_TRUE(doc);
    qyAssignSmartContactWithUid(*doc, qyGuessContact(*doc), false, true);
    result = assignment(*doc);
  });
  EXPECT_EQ(result, "A/X");
}

}  // namespace
}  // namespace qd
