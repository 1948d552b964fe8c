// The tags panel: tokens sorted by title, committed titles found exactly or made once as
// unsaved tags, Backspace, folded completion, the panel's height, no write without change.

#include "inspector/panels/tags_transformer.h"
#include "inspector/panels/vx_info_tags.h"
#include "inspector_fixture.h"
#include "model/document_tags.h"
#include "model/record_lookup.h"
#include "panel_window.h"
#include "uikit/current_library.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>

namespace qd::testing {
namespace {

// One panel at a time, hosted in the window before it gets its document. The tests compare two
// views of the same state: the tokens the field shows and the tags the document holds.
class TagsPanel : public InspectorFixture {
 protected:
  // Ends the panel before the base fixture tears down what it works on; as a member it would
  // otherwise last longer.
  void TearDown() override {
    panel_.reset();
    InspectorFixture::TearDown();
  }
  // Saves at once, so tags made here are never among the unsaved changes that a test looks for
  // after typing.
  std::shared_ptr<TagSchema> tag(const QString& title) {
    auto made = std::dynamic_pointer_cast<TagSchema>(moc().insertNewObject(TagSchema::kEntityName));
    made->setValue(QStringLiteral("title"), title);
    moc().save();
    return made;
  }
  VXInfoTagsTokenField* show(const std::shared_ptr<DocumentSchema>& document) {
    panel_ = std::make_unique<VXInfoTags>();
    window_.host(panel_->view());
    panel_->setDocument(document);
    return panel_->tokenField();
  }
  static void type(VXTokenField* field, const QString& text) {
    // Focus and keys go to the field's inner input, not to the token field around it.
    field->input()->setFocus();
    for (QChar c : text) {
      // The comma gets its real key code because it commits the title typed so far; other
      // characters are carried by the event's text.
      QKeyEvent press(QEvent::KeyPress, c == u',' ? Qt::Key_Comma : Qt::Key_unknown, Qt::NoModifier, QString(c));
      QApplication::sendEvent(field->input(), &press);
    }
  }
  // Reads the titles from the document, so a token that is shown but was never written does not
  // count.
  QStringList titles(const DocumentSchema& document) const {
    return QyTagsTransformer::transformedValue(qyTags(document));
  }
  // Takes in tags that are not saved yet, which the test of new titles relies on, and leaves out
  // deleted ones.
  int tagCount() const {
    return int(recordsMatching(TagSchema::kEntityName, moc(), Predicate::format(QStringLiteral("deleted_ <> TRUE"))).size());
  }

  PanelWindow window_;
  std::unique_ptr<VXInfoTags> panel_;
};

TEST_F(TagsPanel, TokensAreTheSortedTitlesWithoutEmptyOnes) {
  auto document = makeDocument(QStringLiteral("Invoice"));
  // Four tags go in, out of order and one without a title; three tokens come out.
  setQyTags(*document, {tag(QStringLiteral("Zeta")), tag(QString()), tag(QStringLiteral("Alpha")), tag(QStringLiteral("Beta"))});
  moc().save();
  EXPECT_EQ(show(document)->tokens(), QStringList({"Alpha", "Beta", "Zeta"}));
}

TEST_F(TagsPanel, NewTitlesMakeOneUnsavedTagEachAndCaseVariantsAnother) {
  auto work = tag(QStringLiteral("Work"));
  auto document = makeDocument(QStringLiteral("Invoice"));
  VXInfoTagsTokenField* field = show(document);
  // Taken after Work is made, so finding Work again later must not raise the count.
  const int before = tagCount();
  // Three commits: the first makes a tag, the second differs in case and makes another, and the
  // third finds the first one although it is not saved yet.
  type(field, QStringLiteral("Travel,travel,Travel,"));
  EXPECT_EQ(tagCount(), before + 2);  // "Travel" once, "travel" a second tag
  EXPECT_TRUE(moc().hasChanges());    // the new tags wait for the context's next save
  QStringList shown = titles(*document);
  // QStringList sorts by character code here, which puts the capital T before the small one.
  shown.sort();
  EXPECT_EQ(shown, QStringList({"Travel", "travel"}));
  type(field, QStringLiteral("Work,"));
  // Compared by uid, since a newly made tag with the same title would look alike.
  EXPECT_TRUE(qyTagsUIDList(*document).contains(work->uid()));
  EXPECT_EQ(tagCount(), before + 2);
}

TEST_F(TagsPanel, DeletedTagsTitleMakesANewTag) {
  auto old = tag(QStringLiteral("Old"));
  // The flagged tag keeps its title, so the lookup must pass over it by its flag.
  old->setQyIsDeleted(true);
  moc().save();
  auto document = makeDocument(QStringLiteral("Invoice"));
  type(show(document), QStringLiteral("Old,"));
  ASSERT_EQ(qyTagsUIDList(*document).size(), 1);
  // The two tags share the title Old, and just the uid tells them apart.
  EXPECT_NE(qyTagsUIDList(*document).front(), old->uid());
  EXPECT_EQ(titles(*document), QStringList({"Old"}));
}

TEST_F(TagsPanel, BackspaceAtTheStartRemovesTheLastToken) {
  auto document = makeDocument(QStringLiteral("Invoice"));
  setQyTags(*document, {tag(QStringLiteral("A")), tag(QStringLiteral("B"))});
  moc().save();
  VXInfoTagsTokenField* field = show(document);
  field->input()->setFocus();
  // The input is empty, so the cursor stands at its start. One press removes B and writes the
  // document without a further commit.
  QTest::keyClick(field->input(), Qt::Key_Backspace);
  EXPECT_EQ(titles(*document), QStringList({"A"}));
}

TEST_F(TagsPanel, CompletionIsFoldedAndOffersOnlyLiveTags) {
  tag(QStringLiteral("Büro"));
  tag(QStringLiteral("Buch"));
  auto gone = tag(QStringLiteral("Bügel"));
  gone->setQyIsDeleted(true);
  auto archived = tag(QStringLiteral("Bus"));
  archived->setValue(QStringLiteral("archived"), true);
  moc().save();
  // Bügel and Bus also begin with the folded letters, but one is deleted and the other archived.
  // The result is in title order, not in that of creation.
  EXPECT_EQ(VXInfoTags::completions(QStringLiteral("bu")), QStringList({"Buch", "Büro"}));
  VXInfoTagsTokenField* field = show(makeDocument(QStringLiteral("Invoice")));
  type(field, QStringLiteral("bür"));
  // The typed small letters stay, and the missing "o" is added and selected, so that further
  // typing replaces it.
  EXPECT_EQ(field->input()->text(), QStringLiteral("büro"));
  EXPECT_EQ(field->input()->selectedText(), QStringLiteral("o"));
}

TEST_F(TagsPanel, PanelGrowsWithItsTokens) {
  // The panel adds 38 to its content: 39 gives 77 and 60 gives 98. The empty field below has the
  // 77 of the first case.
  EXPECT_EQ(VXInfoTagsTokenField::panelHeight(39), 77);
  EXPECT_EQ(VXInfoTagsTokenField::panelHeight(60), 98);
  auto document = makeDocument(QStringLiteral("Invoice"));
  VXInfoTagsTokenField* field = show(document);
  EXPECT_EQ(panel_->view()->height(), 77);
  QStringList many;
  for (int n = 0; n < 30; ++n) many << QStringLiteral("Tag number %1").arg(n);
  // Thirty tokens are too many for one row, so the last chip lies lower than the first and the
  // panel has to pass 98.
  field->setTokens(many);
  EXPECT_GT(field->chips().back()->y(), field->chips().front()->y());  // the chips wrap
  EXPECT_EQ(panel_->view()->height(), VXInfoTagsTokenField::panelHeight(field->contentHeight()));
  EXPECT_GT(panel_->view()->height(), 98);
}

TEST_F(TagsPanel, CommittingTheSameSetWritesNothing) {
  auto document = makeDocument(QStringLiteral("Invoice"));
  setQyTags(*document, {tag(QStringLiteral("A"))});
  moc().save();
  VXInfoTagsTokenField* field = show(document);
  int changes = 0;
  // Counts updated records of any kind, so a needless write to the document or to the tag would
  // show.
  const int id = moc().addChangeObserver([&](const ChangeNotification& report) { changes += int(report.updated.size()); });
  type(field, QStringLiteral("A,"));
  // Delivers the changes still waiting while the observer is registered; without this the count
  // could be zero for want of a report. The observer refers to a local variable and is removed
  // before that ends.
  moc().processPendingChanges();
  moc().removeObserver(id);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(field->tokens(), QStringList({"A"}));
}

}  // namespace
}  // namespace qd::testing
