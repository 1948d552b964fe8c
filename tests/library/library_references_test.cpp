/*
 * Checks the currency list a library offers and its running reference numbers. The list joins the
 * default currency, the currencies in use and the fixed code table. A number is formatted from a
 * counter and a template in the settings; reading it and advancing it are separate calls, so the
 * tests make them in turn. The fixture opens a new package for a test and closes the library
 * afterwards.
 */
#include <gtest/gtest.h>

#include <limits>

#include "library/currency_codes.h"
#include "library_test_support.h"
#include "model/currency.h"
#include "model/tokens/ledra_data.h"
#include "model/tokens/standard_tokens.h"
#include "platform/store/context_operations.h"

namespace qd::testing {
namespace {

class LibraryReferencesTest : public ::testing::Test {
 protected:
  void SetUp() override { library_ = openLibrary(package_); }
  void TearDown() override { library_->close(); }
  void addDocument(const char* currency, bool confirmed, bool archived = false) {
    std::shared_ptr<DocumentSchema> document = insertDocument(*library_->moc());
    document->setValue(QStringLiteral("currencyCode"), Value(QString::fromLatin1(currency)));
    document->setValue(QStringLiteral("confirmed"), Value(confirmed));
    document->setValue(QStringLiteral("archived"), Value(archived));
  }

  // Declared before the library, so the package outlives it: members are destroyed in reverse
  // order.
  TestPackage package_;
  std::shared_ptr<VXLedraLibrary> library_;
};

TEST(CurrencyCodesTest, HoldsTheKnownCodesInOrder) {
  const QStringList& codes = allCurrencyCodes();
  EXPECT_EQ(codes.size(), 321);
  QStringList sorted = codes;
  sorted.sort();
  sorted.removeDuplicates();
  // Equality after sorting and dropping duplicates proves both that the codes ascend and that none
  // occurs twice.
  EXPECT_EQ(sorted, codes);
  EXPECT_TRUE(codes.contains(QStringLiteral("DOGE")));
}

TEST_F(LibraryReferencesTest, CurrenciesOfConfirmedVisibleDocumentsComeFirst) {
  setDefaultCurrencyCode(QStringLiteral("EUR"));
  addDocument("CHF", true);
  addDocument("CHF", true);
  addDocument("USD", true);
  addDocument("EUR", true);
  addDocument("JPY", false);
  addDocument("GBP", true, true);
  const QStringList list = library_->supportedCurrencies();
  // EUR leads as the default although CHF has more documents. JPY is unconfirmed and GBP archived,
  // so neither is moved up. The size below is 3 + 1 separator + 321 codes = 325, so the codes in
  // front also stay in the full list.
  EXPECT_EQ(list.mid(0, 6), (QStringList{"EUR", "CHF", "USD", "---", "ADP", "AED"}));
  EXPECT_EQ(list.size(), 325);
}

TEST_F(LibraryReferencesTest, WithoutOtherCurrenciesTheListIsTheLibraryCurrencyAndAllCodes) {
  setDefaultCurrencyCode(QStringLiteral("XYZ"));
  const QStringList list = library_->supportedCurrencies();
  // 1 default + 1 separator + 321 codes.
  EXPECT_EQ(list.size(), 323);
  EXPECT_EQ(list.first(), QStringLiteral("XYZ"));
}

TEST_F(LibraryReferencesTest, CounterAdvancesOnlyWhenANumberWasGiven) {
  std::shared_ptr<SettingsSchema> settings = library_->settingsSynced();
  settings->setValue(QStringLiteral("sReferenceCounter"), Value(int64_t{12}));
  settings->setValue(QStringLiteral("sTemplateReference"),
                     Value(serializeTemplate({QStringLiteral("R-"), makeStandardToken(QStringLiteral("Counter"), "4")})));
  EXPECT_EQ(library_->nextReferenceNumber(), QStringLiteral("R-0012"));
  // Asking again gives the same number; only the update moves the counter, here 12 + 3 = 15.
  EXPECT_EQ(library_->nextReferenceNumber(), QStringLiteral("R-0012"));
  for (int i = 0; i < 3; ++i) library_->updateNextReferenceNumber();
  EXPECT_EQ(library_->referenceCounter(), 15);
  EXPECT_EQ(library_->nextReferenceNumber(), QStringLiteral("R-0015"));
  EXPECT_FALSE(library_->moc()->hasChanges());
}

TEST_F(LibraryReferencesTest, AnUnreadableTemplateNumbersNothing) {
  // Plain text is not a serialized template, so the number is empty, not "R-".
  library_->settingsSynced()->setValue(QStringLiteral("sTemplateReference"), Value(QStringLiteral("R-")));
  EXPECT_EQ(library_->nextReferenceNumber(), QString());
}

TEST_F(LibraryReferencesTest, CounterStopsAtItsLargestValue) {
  const int64_t largest = std::numeric_limits<int64_t>::max();
  library_->settingsSynced()->setValue(QStringLiteral("sReferenceCounter"), Value(largest));
  // Adding one here would overflow int64_t.
  library_->updateNextReferenceNumber();
  EXPECT_EQ(library_->referenceCounter(), largest);
}

TEST(LibraryReferencesClosedTest, WithoutSettingsTheCounterReadsOne) {
  TestPackage package;
  std::shared_ptr<VXLedraLibrary> library = openLibrary(package);
  library->close();
  EXPECT_EQ(library->referenceCounter(), 1);
  EXPECT_EQ(library->nextReferenceNumber(), QString());
  // No expectation follows: the call only has to return when there are no settings to change.
  library->updateNextReferenceNumber();
}

}  // namespace
}  // namespace qd::testing
