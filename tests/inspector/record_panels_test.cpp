// The contact and category panels and their combo box: folded offering and completion,
// renames shown at once, existing records found in other case, new ones made.

#include "foundation/interface_notifications.h"
#include "inspector/fields/vx_combo_box.h"
#include "inspector/panels/vx_info_category.h"
#include "inspector/panels/vx_info_contact.h"
#include "inspector_fixture.h"
#include "model/record_lookup.h"
#include "panel_window.h"
#include "platform/kit/notification_center.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

namespace qd::testing {
namespace {

// Holds one window and at most one panel of each kind. The show helpers replace the panel, host
// its view, then set the document, and hand back the box to type into; that box belongs to the
// panel and is gone once the panel is reset or shown again.
class RecordPanels : public InspectorFixture {
 protected:
  // As plain members the panels would live until the fixture's destructor, after the base TearDown
  // has run, so they are released here first.
  void TearDown() override {
    contact_.reset();
    category_.reset();
    InspectorFixture::TearDown();
  }
  // The entity must name a BaseSchema type, since the cast yields null for another one and the
  // result is used at once. Saving here leaves nothing pending, so a later hasChanges() speaks of
  // the panel's work alone.
  BaseSchemaPtr make(const QString& entity, const QString& title) {
    auto record = std::dynamic_pointer_cast<BaseSchema>(moc().insertNewObject(entity));
    record->setValue(QStringLiteral("title"), title);
    moc().save();
    return record;
  }
  VXComboBox* showContact(const std::shared_ptr<DocumentSchema>& document) {
    contact_ = std::make_unique<VXInfoContact>();
    window_.host(contact_->view());
    contact_->setDocument(document);
    return contact_->comboBox();
  }
  VXComboBox* showCategory(const std::shared_ptr<DocumentSchema>& document) {
    category_ = std::make_unique<VXInfoCategory>();
    window_.host(category_->view());
    category_->setDocument(document);
    return category_->comboBox();
  }
  // Key by key, as typed (QTest's key clicks take ASCII only).
  static void type(VXComboBox* box, const QString& text) {
    // The keys go to the focused box one at a time, and sendEvent returns after each is handled,
    // so the completion of one letter is in place before the next arrives. The letter travels in
    // the event's text; the key code stays unknown.
    box->setFocus();
    for (QChar c : text) {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
      QApplication::sendEvent(box, &press);
    }
  }
  static void commit(VXComboBox* box) { QTest::keyClick(box, Qt::Key_Return); }
  // Leaves out records flagged as deleted, so a title that is found rather than made keeps the
  // count where it was.
  int records(const QString& entity) const {
    return int(recordsMatching(entity, moc(), Predicate::format(QStringLiteral("deleted_ <> TRUE"))).size());
  }

  PanelWindow window_;
  std::unique_ptr<VXInfoContact> contact_;
  std::unique_ptr<VXInfoCategory> category_;
};

TEST_F(RecordPanels, TypingOffersFoldedMatchesAndCompletesKeepingTheTypedLetters) {
  make(ContactSchema::kEntityName, QStringLiteral("Muller GmbH"));
  make(ContactSchema::kEntityName, QStringLiteral("Müller"));
  make(ContactSchema::kEntityName, QStringLiteral("Schmidt"));
  VXComboBox* box = showContact(makeDocument(QStringLiteral("Invoice")));
  type(box, QStringLiteral("mü"));
  // Both titles match the folded letters, and the order is not that of creation: Muller GmbH was
  // made first.
  EXPECT_EQ(box->comboBoxContents(), QStringList({"Müller", "Muller GmbH"}));
  EXPECT_EQ(box->text(), QStringLiteral("müller"));  // the first title, the typed letters kept
  EXPECT_EQ(box->selectedText(), QStringLiteral("ller"));

  // Deleting the tail stands; typing on completes again.
  QTest::keyClick(box, Qt::Key_Backspace);
  // Backspace takes away just the selected tail "ller". Completing again on a deletion would make
  // it impossible to shorten the text.
  EXPECT_EQ(box->text(), QStringLiteral("mü"));
  type(box, QStringLiteral("ll"));
  EXPECT_EQ(box->text(), QStringLiteral("müller"));
  EXPECT_EQ(box->selectedText(), QStringLiteral("er"));
  // After the blank seven characters are typed, and folded they begin Muller GmbH alone. The offer
  // shrinks to that title, and the tail becomes its last four letters.
  type(box, QStringLiteral("er "));
  EXPECT_EQ(box->text(), QStringLiteral("müller GmbH"));
  EXPECT_EQ(box->selectedText(), QStringLiteral("GmbH"));
  EXPECT_EQ(box->comboBoxContents(), QStringList({"Muller GmbH"}));
}

TEST_F(RecordPanels, OtherCaseOrAccentsAssignTheExistingContactAndRenamesShowAtOnce) {
  auto mueller = make(ContactSchema::kEntityName, QStringLiteral("Müller"));
  auto document = makeDocument(QStringLiteral("Invoice"));
  VXComboBox* box = showContact(document);
  type(box, QStringLiteral("MÜLLER"));
  QTest::keyClick(box, Qt::Key_Delete);  // drop any completed tail
  commit(box);
  // The link holds the record's uid, not its title. Together with the count of one below, this
  // shows that the capitals led to the stored contact and made no second one.
  EXPECT_EQ(document->text(QStringLiteral("contact")), mueller->uid());
  EXPECT_EQ(records(ContactSchema::kEntityName), 1);
  // Once committed, the box drops the typed capitals for the stored spelling.
  EXPECT_EQ(box->text(), QStringLiteral("Müller"));

  // The document is neither changed nor set again here; the new title reaches the box from the
  // saved contact itself.
  mueller->setValue(QStringLiteral("title"), QStringLiteral("Müller & Söhne"));
  moc().save();
  EXPECT_EQ(box->text(), QStringLiteral("Müller & Söhne"));
}

TEST_F(RecordPanels, NewTitleMakesAContactAndEmptyingRemovesIt) {
  auto document = makeDocument(QStringLiteral("Invoice"));
  VXComboBox* box = showContact(document);
  type(box, QStringLiteral("  Neue Firma  "));
  commit(box);
  // Fetching by the linked uid proves that the contact exists in the context, and the assertion
  // stops the test before a null record is read.
  const auto made = fetchRecord<ContactSchema>(document->text(QStringLiteral("contact")), &moc());
  ASSERT_TRUE(made);
  EXPECT_EQ(made->text(QStringLiteral("title")), QStringLiteral("Neue Firma"));
  // The commit has saved both the new contact and the link to it.
  EXPECT_FALSE(moc().hasChanges());

  box->selectAll();
  QTest::keyClick(box, Qt::Key_Backspace);
  commit(box);
  // Emptying leaves the key without a value, which differs from storing an empty string.
  EXPECT_FALSE(document->text(QStringLiteral("contact")).has_value());
}

TEST_F(RecordPanels, CategoryTitleIsStrippedOfBlanksAndTabsAndEmptyingRemovesIt) {
  auto travel = make(CategorySchema::kEntityName, QStringLiteral("Reisen"));
  auto document = makeDocument(QStringLiteral("Ticket"));
  VXComboBox* box = showCategory(document);
  // The tab is sent with an unknown key code, so Qt does not take it for the Tab key that moves
  // the focus.
  type(box, QStringLiteral("\treisen "));
  commit(box);
  EXPECT_EQ(document->text(QStringLiteral("category")), travel->uid());
  EXPECT_EQ(box->text(), QStringLiteral("Reisen"));

  box->selectAll();
  QTest::keyClick(box, Qt::Key_Backspace);
  commit(box);
  EXPECT_FALSE(document->text(QStringLiteral("category")).has_value());
  // Removing the category is saved by the commit too, with no save from the test.
  EXPECT_FALSE(moc().hasChanges());
}

TEST_F(RecordPanels, BoxWithoutActionMakesTheRecordAndPostsItsUid) {
  auto document = makeDocument(QStringLiteral("Invoice"));
  VXComboBox box;
  // The source offers no records, so the title below cannot match one and has to be made.
  box.setRecordSource([] { return std::vector<BaseSchemaPtr>{}; }, ContactSchema::kEntityName);
  box.setRepresentedObject(document, QStringLiteral("contact"));
  QString posted;
  NotificationObservers observers;
  // The observer must be in place before createObject, which posts while it runs. It writes to
  // posted by reference and is declared after it, so it is destroyed first.
  observers.observe(kShouldOpenTreeItemNotification, [&](const Notification& note) { posted = notificationObject(note).toString(); });
  box.createObject(QStringLiteral("Hotel Adler"));
  // Guards the dereference in the next line.
  ASSERT_TRUE(document->text(QStringLiteral("contact")).has_value());
  EXPECT_EQ(posted, *document->text(QStringLiteral("contact")));
}

}  // namespace
}  // namespace qd::testing
