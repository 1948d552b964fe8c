// The current library, its settings records and the default currency it sets.

#include "model_fixture.h"

namespace qd {
namespace {

using LibraryTest = ModelTest;

// The first call makes the record and later ones return the very same object, so the counts at the
// end stay at one of each kind. The shared settings have a fixed uid.
TEST_F(LibraryTest, SettingsRecordsAreMadeOnceAndKept) {
  auto shared = library_->settingsSynced();
  ASSERT_TRUE(shared);
  EXPECT_EQ(shared->uid(), "00000000000000000000000001");
  EXPECT_EQ(shared->title(), "Shared settings");
  EXPECT_EQ(library_->settingsSynced(), shared);
  auto local = library_->settingsLocal();
  ASSERT_TRUE(local);
  EXPECT_EQ(library_->settingsLocal(), local);
  EXPECT_EQ(all<SettingsSchema>(moc()).size(), 1u);
  EXPECT_EQ(all<LocalSchema>(moc()).size(), 1u);
}

// A library that was created but has no context cannot make its settings records. It returns null
// and logs one warning for each, with its own prefix.
TEST_F(LibraryTest, WithoutContextTheSettingsRecordsAreMissing) {
  auto library = VXLedraLibrary::create();
  LogRecorder log;
  EXPECT_FALSE(library->settingsSynced());
  EXPECT_FALSE(library->settingsLocal());
  EXPECT_EQ(log.count(kLogWarning, library->logPrefix() + " settingsSynced nil"), 1);
  EXPECT_EQ(log.count(kLogWarning, library->logPrefix() + " settingsLocal nil"), 1);
}

// The currency is read from the settings when loading finishes, so changing the setting alone has
// no effect yet. New documents take their code from it.
TEST_F(LibraryTest, DefaultCurrencyFollowsTheLoadedLibrary) {
  EXPECT_EQ(VXLedraLibrary::currency(), "USD");
  library_->settingsSynced()->setValue("sCurrency", QString("EUR"));
  EXPECT_EQ(VXLedraLibrary::currency(), "USD") << "until loading has finished";
  library_->finishLoading();
  EXPECT_EQ(VXLedraLibrary::currency(), "EUR");
  EXPECT_EQ(DocumentSchema::qyMakeDocumentSchemaWithMOC(moc())->text("currencyCode"), "EUR");

  library_->settingsSynced()->setValue("sCurrency", QString(""));
  library_->finishLoading();
  // An empty setting is taken as it is; USD comes back only when the setting is missing.
  EXPECT_EQ(VXLedraLibrary::currency(), "");
  library_->settingsSynced()->setValue("sCurrency", Value());
  library_->finishLoading();
  EXPECT_EQ(VXLedraLibrary::currency(), "USD");
}

// The fixture still owns the object after close(), so these checks are about its state: it is no
// longer current, its context is gone, and the currency has returned to USD.
TEST_F(LibraryTest, ClosingEndsTheLibrarysTerm) {
  library_->settingsSynced()->setValue("sCurrency", QString("CHF"));
  library_->finishLoading();
  EXPECT_EQ(VXLedraLibrary::currentLibrary(), library_);
  library_->close();
  EXPECT_FALSE(VXLedraLibrary::currentLibrary());
  EXPECT_EQ(VXLedraLibrary::currency(), "USD");
  EXPECT_FALSE(library_->moc());
  EXPECT_FALSE(library_->settingsSynced());
}

TEST_F(LibraryTest, CurrentLibraryIsHeldWeakly) {
  auto other = VXLedraLibrary::create();
  other->makeCurrent();
  EXPECT_EQ(VXLedraLibrary::currentLibrary(), other);
  // Libraries are numbered in the order they are created.
  EXPECT_EQ(other->nr(), library_->nr() + 1);
  EXPECT_EQ(other->uid().size(), 20);
  EXPECT_NE(other->uid(), library_->uid()) << "each opening has its own uid";
  other.reset();
  // Being current does not keep a library alive, and the fixture's library does not step in once
  // the newer one is gone.
  EXPECT_FALSE(VXLedraLibrary::currentLibrary());
}

}  // namespace
}  // namespace qd
