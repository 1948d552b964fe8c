#include "search_test_support.h"
#include "sidebar_test_support.h"

#include "model/document_schema.h"
#include "model/record_lookup.h"
#include "model/schema_classes.h"
#include "platform/store/context_operations.h"
#include "window/search/vx_data_search_predicate.h"

namespace qd::testing {
namespace {

class SearchPredicateTest : public SidebarLibraryTest {
 protected:
  void SetUp() override {
    SidebarLibraryTest::SetUp();
    makeSearchFixture(moc());
  }
};

// A row: every spelling must give exactly these documents, in memory and in the store.
// `nothing`: the text yields no condition at all. `allBut`: the listed documents are the
// ones left out.
struct Row {
  std::vector<const char*> spellings;
  const char* documents;
  bool allBut = false;
  bool nothing = false;
};

void expectRows(ObjectContext& moc, const std::vector<Row>& rows) {
  const UidSet all = allUids(moc);
  for (const Row& row : rows) {
    for (const char* spelling : row.spellings) {
      const QString text = QString::fromUtf8(spelling);
      SCOPED_TRACE(text.toStdString());
      const std::optional<Predicate> predicate = VXDataSearchPredicate().predicateFromSearchString(text);
      if (row.nothing) {
        EXPECT_FALSE(predicate) << predicate->description().toStdString();
        continue;
      }
      ASSERT_TRUE(predicate);
      SCOPED_TRACE(predicate->description().toStdString());
      const UidSet expected = row.allBut ? without(all, lettersOf(row.documents)) : lettersOf(row.documents);
      EXPECT_EQ(uidsInMemory(moc, predicate), expected);
      EXPECT_EQ(uidsInStore(moc, predicate), expected);
    }
  }
}

TEST_F(SearchPredicateTest, TheExampleTable) {
  expectRows(moc(), {
      {{"100"}, "ABDJ"},
      {{"=100", "=100,00", "=100.00"}, "ABJ"},
      {{">=1.000,50", ">=1,000.50", ">=1000,5", ">=1000.5"}, "EFM"},
      {{"+50", "+50,00", "+50.00"}, "C"},
      {{"<=-50", "<=-50,00", "<=-50.00"}, "HIN"},
      {{"abc"}, "DH"},
      {{"-abc"}, "DH", true},
      {{"\"office rent\""}, "G"},
      {{"#rent"}, "B"},
      {{"@acme"}, "BCM"},
      {{"$fuel"}, "BC"},
      {{"contact:acme", "co:acme", "person:acme"}, "BCM"},
      {{"cat:fuel"}, "BC"},
      {{"-tags:rent"}, "B", true},
      {{"date:2024", "date:2.024,00", "date:2,024.00"}, "F"},
      {{"foo:bar"}, "", false, true},
      {{"/paid"}, "", false, true},
      {{"0"}, "CDFKO"},
  });
}

TEST_F(SearchPredicateTest, TheEdgeCases) {
  expectRows(moc(), {
      {{"", "   ", " \t "}, "", false, true},
      // A plain number with a separator also searches its text, which no document holds.
      {{"100,00", "100.00"}, "ABJ"},
      {{"rent 100"}, "AB"},
      {{"rent"}, "ABGS"},
      {{"#Rent", "#rent", "#RENT"}, "B"},
      // A's tags read "Miete, Rent": the joined list is matched from its start.
      {{"#re"}, "B"},
      {{"-#rent"}, "B", true},
      {{"#2024"}, "FO"},
      {{"contact:#x"}, "O"},
      {{"abc12"}, "HR"},
      {{"-abc12"}, "H"},
      {{"=0"}, "CDFKO"},
      {{"-0"}, "CDFKO", true},
      {{"a:b:c"}, "", false, true},
      {{"\"hinweis: bezahlt\""}, "G"},
      {{"contact:\"acme corp\""}, "BCM"},
      // The unclosed phrase keeps its last character: "rente", not "rent".
      {{"\"rente"}, "S"},
      {{"\"office rent"}, "G"},
      {{"Contact:acme", "CONTACT:acme"}, "BCM"},
      {{"12abc"}, "HR"},
      {{" 12abc", "abc 12abc"}, "H"},
      // A sign before the operator leaves the operator unread: a debit document of 50.
      {{"-<=50"}, "N"},
      {{"<=", "+", "-", "\"\"", "tag:", "#"}, "", false, true},
      {{"@müller", "@MULLER", "müller", "Muller"}, "A"},
      {{"büro", "BURO"}, "E"},
      {{"usd"}, "EJ"},
  });
}

// The store's SQL reads saved titles; a fetch in a context holding an unsaved rename must
// still find the documents by the new title.
TEST_F(SearchPredicateTest, AnUnsavedRenameIsFoundBeforeTheSave) {
  auto acme = fetchRecord<ContactSchema>(QStringLiteral("acme"), &moc());
  ASSERT_TRUE(acme);
  acme->setValue(QStringLiteral("title"), Value(QStringLiteral("Omega Bau")));
  const std::optional<Predicate> predicate = VXDataSearchPredicate().predicateFromSearchString(QStringLiteral("@omega"));
  FetchRequest request{QString(DocumentSchema::kEntityName)};
  request.predicate = predicate;
  UidSet found;
  for (const RecordPtr& record : moc().execute(request, nullptr).value_or(std::vector<RecordPtr>{}))
    found.insert(record->primitiveValue(QStringLiteral("uid")).toString());
  EXPECT_EQ(found, lettersOf("BCM"));
  EXPECT_EQ(moc().count(request, nullptr).value_or(-1), 3);
  ASSERT_TRUE(qySaveAndHandleError(moc()));
  EXPECT_EQ(uidsInStore(moc(), predicate), lettersOf("BCM"));
  EXPECT_TRUE(uidsInStore(moc(), VXDataSearchPredicate().predicateFromSearchString(QStringLiteral("@acme"))) ==
              lettersOf(""));
}

TEST(SearchTokenizerTest, NumbersAfterABlankAreCutOff) {
  struct Case {
    const char* text;
    QStringList tokens;
  } cases[] = {
      {"12abc", {"12abc"}},
      {"x 12abc", {"x", "12", "abc"}},
      {"rent  100", {"rent", "100"}},
      {"-tags:rent \"a b\" contact:\"c d\"", {"-tags:rent", "\"a b\"", "contact:\"c d\""}},
      {"\"open phrase", {"\"open", "phrase"}},
      {"a >=1.000,50 b", {"a", ">=1.000,50", "b"}},
  };
  for (const Case& c : cases) EXPECT_EQ(VXSearchPredicate::tokensOfSearchString(QString::fromUtf8(c.text)), c.tokens) << c.text;
}

}  // namespace
}  // namespace qd::testing
