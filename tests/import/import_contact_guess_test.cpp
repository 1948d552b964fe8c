// Imported documents take the contact, and its usual category, that the sender's earlier
// documents name; the import hands it to no other document.

#include "import_library_fixture.h"
#include "text_pdf.h"

namespace qd::test {
namespace {

// Adds the two ways a document gets into the library here: a real import, which may receive a
// guess, and a record written directly, which serves as filing history.
class ImportContactGuessTest : public ImportLibraryTest {
 protected:
  // Imports the invoice and returns the new document.
  std::shared_ptr<DocumentSchema> import(const QString& sender, int number) {
    // The new document is found by its title, so a test must give each import a number of its own.
    // The count taken here shows that exactly one record was added.
    const size_t before = documents().size();
    EXPECT_TRUE(importAndWait({write(QStringLiteral("invoice-%1.pdf").arg(number), invoicePdf(sender, number))}));
    for (const auto& doc : documents())
      if (doc->title() == QStringLiteral("invoice-%1.pdf").arg(number)) {
        EXPECT_EQ(documents().size(), before + 1);
        return doc;
      }
    ADD_FAILURE() << "invoice " << number << " was not imported";
    return nullptr;
  }
  // A saved document of the same sender as doc, with the given assignment.
  void fileLike(const DocumentSchema& doc, const std::optional<QString>& contact, const std::optional<QString>& category) {
    auto other = DocumentSchema::qyMakeDocumentSchemaWithMOC(*library_->moc());
    // Content and metadata are all that ties the new record to the sender of doc; its title is
    // left unset.
    other->setValue("content", doc.text("content").value_or(QString()));
    other->setValue("metaData", doc.text("metaData").value_or(QString()));
    if (contact) other->setValue("contact", *contact);
    if (category) other->setValue("category", *category);
    ASSERT_TRUE(qySaveAndHandleError(*library_->moc()));
  }
  // Gives "harbour/office" when both are set, with "-" for a missing part.
  static QString assignment(const DocumentSchema& doc) {
    return doc.text("contact").value_or("-") + "/" + doc.text("category").value_or("-");
  }
};

TEST_F(ImportContactGuessTest, ALaterInvoiceOfTheSenderTakesItsContactAndCategory) {
  auto first = import(QStringLiteral("Harbour Office Supplies Ltd"), 1);
  ASSERT_TRUE(first);
  ASSERT_FALSE(first->text("metaData").value_or(QString()).isEmpty());
  EXPECT_EQ(assignment(*first), "-/-") << "nothing filed yet, nothing guessed";
  first->setValue("contact", "harbour");
  first->setValue("category", "office");
  // An unassigned document of the same sender, there to show that the next import leaves it alone.
  fileLike(*first, std::nullopt, std::nullopt);
  ASSERT_TRUE(qySaveAndHandleError(*library_->moc()));

  auto second = import(QStringLiteral("Harbour Office Supplies Ltd"), 2);
  ASSERT_TRUE(second);
  EXPECT_EQ(assignment(*second), "harbour/office");
  auto other = import(QStringLiteral("Quayside Stationers"), 3);
  ASSERT_TRUE(other);
  EXPECT_EQ(assignment(*other), "-/-");
  int unassigned = 0;
  for (const auto& doc : documents()) unassigned += assignment(*doc) == "-/-";
  // The two are the copy made by fileLike and the invoice from Quayside Stationers; first and
  // second both have an assignment.
  EXPECT_EQ(unassigned, 2) << "the import gives its guess to no other document";
}

TEST_F(ImportContactGuessTest, SendersFiledUnderTwoContactsEquallyGetNoGuess) {
  auto first = import(QStringLiteral("Harbour Office Supplies Ltd"), 1);
  ASSERT_TRUE(first);
  first->setValue("contact", "harbour");
  // One document now says harbour and one says quay, a tie that neither contact wins. The save
  // inside fileLike is made on the library's context, which also holds the contact just set on
  // first.
  fileLike(*first, QStringLiteral("quay"), std::nullopt);
  auto second = import(QStringLiteral("Harbour Office Supplies Ltd"), 2);
  ASSERT_TRUE(second);
  EXPECT_EQ(assignment(*second), "-/-");
}

}  // namespace
}  // namespace qd::test
