/*
 * Tests how migrateSettings() carries the old settings file and the user defaults into the
 * settings of an opened library, split between a synced and a local object. A test puts the old
 * file into the package, opens the library, runs the migration and reads the attributes back;
 * sDidMigrateFromPlist tells whether it took place. The cases cover complete files, a second run,
 * no old file, unusable values and the run started by the sync engine. User defaults, clock and
 * locale are state of the whole process, so the fixture puts them back.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocale>
#include <QTemporaryDir>

#include "foundation/tax_rate.h"
#include "foundation/uid.h"
#include "library/library_sync_engine.h"
#include "library/migration/settings_migration.h"
#include "library/property_list.h"
#include "library/vx_ledra_library.h"
#include "library/window/library_window_document.h"
#include "platform/kit/atomic_file.h"
#include "platform/kit/dates.h"
#include "platform/kit/notification_center.h"
#include "platform/kit/user_defaults.h"
#include "platform/store/context_operations.h"
#include "sync/info_file.h"
#include "test_files.h"

namespace qd {
namespace {

QByteArray fixture(const QString& name) {
  return testing::readBytes(QStringLiteral(QUILLDESK_TEST_DATA "/data/") + name);
}

// A current library package in a temporary folder, this test's own user defaults, and the
// library opened over them; it closes when the test ends.
class SettingsMigrationTest : public ::testing::Test {
 protected:
  // The previous path has to be read before it is replaced, as TearDown() needs it. From here on,
  // values set in the user defaults go to a file in the temporary folder.
  void SetUp() override {
    previousDefaults_ = UserDefaults::standard().filePath();
    UserDefaults::setStandardFile(dir_.filePath(QStringLiteral("defaults.ini")));
    newPackage();
  }

  // The library is closed first, while its defaults file is still in place. The pointer is null
  // when a test has already let go of its library. The resets run for each test, even if it
  // changed none of these settings.
  void TearDown() override {
    if (library_) library_->close();
    setLibrarySyncObserverFactory(nullptr);
    Clock::resetForTesting();
    QLocale::setDefault(QLocale(QLocale::C));
    UserDefaults::setStandardFile(previousDefaults_);
  }

  // Another package with a workspace of its own, so that it gets its own local store.
  void newPackage() {
    // The path helpers use this count, so from here on they point to the new package,
    // Books1.quilldesk for the first one. A library open on the previous package should be closed
    // by then.
    ++packages_;
    QDir().mkpath(packagePath());
    SyncInfoFile info;
    info.workspaceId = qyUUID();
    info.createClientId = QStringLiteral("creator");
    info.createDate = 1700000000;
    ASSERT_TRUE(writeInfoFile(infoFileUrl(packageUrl()), info));
  }

  QString packagePath() const { return dir_.filePath(QStringLiteral("Books%1.quilldesk").arg(packages_)); }
  QUrl packageUrl() const { return QUrl::fromLocalFile(packagePath() + QLatin1Char('/')); }
  QString oldFilePath() const { return packagePath() + QLatin1Char('/') + kOldSettingsFileName; }
  void writeOldFile(const QByteArray& bytes) { ASSERT_TRUE(writeFileAtomically(oldFilePath(), bytes)); }

  // read() returns an error or nothing, so no value means success. Replaces the library held so
  // far without closing it, which the caller has to do. The tests call migrateSettings()
  // themselves except where the sync engine is installed.
  VXLedraLibrary& open() {
    library_ = VXLedraLibrary::create();
    EXPECT_FALSE(library_->read(packageUrl()).has_value());
    return *library_;
  }

  // These helpers go through library_, so open() must have run. Synced attributes begin with s,
  // local ones with l.
  Value shared(const char* attribute) { return library_->settingsSynced()->primitiveValue(attribute); }
  Value local(const char* attribute) { return library_->settingsLocal()->primitiveValue(attribute); }
  bool migrated() { return shared("sDidMigrateFromPlist").toBool(); }

  QTemporaryDir dir_;
  int packages_ = 0;
  QString previousDefaults_;
  std::shared_ptr<VXLedraLibrary> library_;
};

// One expected switch after the migration; shared selects the synced object over the local one.
struct Flag {
  const char* attribute;
  bool shared;
  bool expected;
};

// Adds the parameter through WithParamInterface, because TestWithParam would bring in
// ::testing::Test a second time.
class SettingsMigrationFileTest : public SettingsMigrationTest, public ::testing::WithParamInterface<const char*> {};

// Both forms of the old file: each key from its own source, wrong types and missing keys
// replaced by their defaults, the old file left as it was.
TEST_P(SettingsMigrationFileTest, CopiesEveryOldSetting) {
  const QByteArray oldFile = fixture(QString::fromLatin1(GetParam()));
  writeOldFile(oldFile);
  UserDefaults& defaults = UserDefaults::standard();
  defaults.setValue("showTax", Value(0));             // a number: false
  defaults.setValue("showNotes", Value("no"));        // text: the default
  defaults.setValue("PaymentDateSignificant", Value(1));
  defaults.setValue("ExportPDF", Value(false));
  defaults.setValue("ExportZIP", Value(true));
  defaults.setValue("DateFormatMDY", Value(true));
  defaults.setValue("ExportPDFMode", Value(2));
  VXLedraLibrary& library = open();
  // Gives the attribute a value that must disappear. Without it, the check for none below would
  // also pass if the migration skipped the attribute. The value is not saved here, so the check
  // for pending changes shows that the migration saves.
  library.settingsSynced()->setValue("sTemplateReference", Value("kept until migrated"));

  library.migrateSettings();

  EXPECT_TRUE(migrated());
  EXPECT_FALSE(library.moc()->hasChanges());
  EXPECT_EQ(shared("sCurrency"), Value("EUR"));
  const TaxRateMap rates{{"19", TaxRate{19}}, {"7", TaxRate{7}}, {"5.5", TaxRate{5.5}}};
  EXPECT_EQ(library.settingsSynced()->qyTaxRates(), rates);
  EXPECT_EQ(shared("sSepaDebitorName"), Value("Kanzlei Müller & Söhne"));
  EXPECT_EQ(shared("sSepaDebitorIBAN"), Value("DE02120300000000202051"));
  EXPECT_EQ(shared("sSepaDebitorBIC"), Value("BYLADEM1001"));
  EXPECT_EQ(shared("sJournalViewPerYear").toInt(), 3);
  // The number needs more than 32 bits, so a narrower integer on the way would change it.
  EXPECT_EQ(shared("sReferenceCounter").toInt(), 123456789012);
  // The date is kept in single precision, where neighbouring values of this size are 128 apart:
  // 1556712000 becomes 1556711936. The expected value takes the same way through float.
  EXPECT_EQ(shared("sImportDateRecent").toDouble(), double(float(1556712000)));
  // Templates: base64 without padding and line breaks; no data clears the attribute.
  EXPECT_EQ(shared("sTemplateExport"), Value("AQIDBA"));
  EXPECT_EQ(shared("sTemplateBankReason"), Value("YWJjZGU"));
  EXPECT_EQ(shared("sTemplatePDFTopLeft"), Value("YWJj"));
  EXPECT_TRUE(shared("sTemplatePDFTopRight").isNone());
  EXPECT_TRUE(shared("sTemplatePDFBottomLeft").isNone());
  EXPECT_TRUE(shared("sTemplateReference").isNone());
  // 100 bytes make 136 base64 characters, the last two of them padding, so 134 are expected. That
  // is long enough for a writer that wraps its lines to have put breaks into the text.
  QByteArray hundredBytes(100, '\0');
  for (int i = 0; i < 100; ++i) hundredBytes[i] = char(i);
  const QString longTemplate = QString::fromLatin1(hundredBytes.toBase64()).remove(QLatin1Char('='));
  EXPECT_EQ(shared("sTemplatePDFBottomRight"), Value(longTemplate));
  EXPECT_EQ(local("lReportTitle"), Value("Quarterly report"));
  EXPECT_EQ(local("lExportPDFMode").toInt(), 2);

  // Switches set in the user defaults above follow those values: ExportZIP gives true, ExportPDF
  // false, and the number 1 for PaymentDateSignificant counts as true.
  const std::vector<Flag> flags = {
      {"sPaymentDateSignificant", true, true}, {"sShowReference", true, false},
      {"sShowTitle", true, true},  // the package file's false is not its to give
      {"sShowTax", true, false},               {"sShowNotes", true, true},
      {"sShowContact", true, true},            {"sFeatureDateFormatMDY", true, true},
      {"lShowArchived", false, false},         {"lExportCSV", false, true},
      {"lExportDATEV", false, false},          // nor the package file's true here
      {"lExportPDF", false, false},            {"lExportXLS", false, true},
      {"lExportZIP", false, true},             {"lReportAttach", false, false},
      {"lReportAttachFormatted", false, true}, {"lReportLandscape", false, false},
      {"lReportSign", false, true},            {"lReportSum", false, false},
      {"lExportSign", false, false},
  };
  // The loop hides which switch failed, so the attribute's name is added to the message.
  for (const Flag& flag : flags)
    EXPECT_EQ((flag.shared ? shared(flag.attribute) : local(flag.attribute)).toBool(), flag.expected)
        << flag.attribute;
  EXPECT_EQ(readWholeFile(oldFilePath()), oldFile);
}

INSTANTIATE_TEST_SUITE_P(BothForms, SettingsMigrationFileTest,
                         ::testing::Values("settings-xml.plist", "settings-binary.plist"));

// After the first run both sides change: the library gets CHF and the old file GBP. A second run
// that still read the file would bring GBP back.
TEST_F(SettingsMigrationTest, RunsOnceOnly) {
  writeOldFile(fixture(QStringLiteral("settings-xml.plist")));
  VXLedraLibrary& library = open();
  library.migrateSettings();
  ASSERT_TRUE(migrated());
  library.settingsSynced()->setValue("sCurrency", Value("CHF"));
  // Saved so that the check at the end sees only changes made by the second call.
  ASSERT_TRUE(qySaveAndHandleError(*library.moc()));
  writeOldFile(writePropertyList(Value(ValueObject{{"VXDefaultCurrency", Value("GBP")}})));

  library.migrateSettings();

  EXPECT_EQ(shared("sCurrency"), Value("CHF"));
  EXPECT_FALSE(library.moc()->hasChanges());
}

// A library of the current format has no old file: nothing changes, and it looks again the
// next time.
TEST_F(SettingsMigrationTest, WithoutOldFileNothingChanges) {
  VXLedraLibrary& library = open();
  // The values found after opening are kept for comparison, because the default currency depends
  // on the region.
  const Value currency = shared("sCurrency");
  const Value showTitle = shared("sShowTitle");
  for (int call = 0; call < 2; ++call) {
    library.migrateSettings();
    EXPECT_FALSE(migrated());
    EXPECT_FALSE(library.moc()->hasChanges());
    EXPECT_EQ(shared("sCurrency"), currency);
    EXPECT_EQ(shared("sShowTitle"), showTitle);
  }
  // The earlier calls must not have set the mark, or this file would be ignored.
  writeOldFile(writePropertyList(Value(ValueObject{{"VXDefaultCurrency", Value("GBP")}})));
  library.migrateSettings();
  EXPECT_TRUE(migrated());
  EXPECT_EQ(shared("sCurrency"), Value("GBP"));
}

// One unusable old file with the locale it is read under. An empty map in rates differs from no
// value: the first expects no rates at all, the second the region's defaults.
struct Fallbacks {
  const char* what;
  QByteArray oldFile;
  QLocale locale;
  const char* currency;
  std::optional<TaxRateMap> rates;  // nothing: the region's defaults
};

// Missing keys, values of other types and unreadable files all read as missing.
TEST_F(SettingsMigrationTest, MissingOrWronglyTypedValuesTakeTheirDefaults) {
  // Each key is there with something unfit: a number for the currency, text for the counter and
  // the switch, a plain number for the date, text for the template data. 70000 is a number but
  // beyond 16 bits, and the result expected is the default 1, not a limited value. The rates mix a
  // number with text, and the whole list gives way to the defaults.
  const QByteArray wrongTypes = writePropertyList(Value(ValueObject{
      {"VXDefaultCurrency", Value(978)},
      {"VXPrefRatesVAT", Value(ValueArray{Value(19), Value("7")})},
      {"JournalViewPerYear", Value(70000)},
      {"referenceCounter", Value("12")},
      {"recentImportDate", Value(1556712000)},
      {"ExportCSV", Value("true")},
      {"ReportTitle", Value(ValueArray{})},
      {"exportPattern", Value("AQID")},
  }));
  const QLocale germany(QLocale::German, QLocale::Germany);
  const std::vector<Fallbacks> cases = {
      {"wrong types", wrongTypes, germany, "EUR", std::nullopt},
      {"empty dictionary", writePropertyList(Value(ValueObject{})), QLocale(QLocale::C), "USD", std::nullopt},
      {"no property list", QByteArray("not a property list"), germany, "EUR", std::nullopt},
      {"empty rates", writePropertyList(Value(ValueObject{{"VXPrefRatesVAT", Value(ValueArray{})}})), germany,
       "EUR", TaxRateMap{}},
  };
  // With the clock fixed, the default import date can be foretold: 1772440200 seconds, which
  // single precision turns into 1772440192.
  const QDateTime now(QDate(2026, 3, 2), QTime(8, 30), Qt::UTC);
  Clock::setNowForTesting(now);
  for (const Fallbacks& fallback : cases) {
    SCOPED_TRACE(fallback.what);
    // Set before the migration, which takes currency and rates from the region, and still in force
    // when the expected rates are worked out below.
    QLocale::setDefault(fallback.locale);
    writeOldFile(fallback.oldFile);
    VXLedraLibrary& library = open();
    library.settingsSynced()->setValue("sTemplateExport", Value("a template of before"));
    // Far too large for the attribute. Unlike the 70000 above, it is expected to be cut to 32767,
    // the largest signed 16-bit number.
    UserDefaults::standard().setValue("ExportPDFMode", Value(int64_t{1} << 40));

    library.migrateSettings();

    EXPECT_TRUE(migrated());
    EXPECT_EQ(shared("sCurrency"), Value(fallback.currency));
    EXPECT_EQ(library.settingsSynced()->qyTaxRates(), fallback.rates.value_or(defaultTaxRatesForCurrentRegion()));
    EXPECT_EQ(shared("sJournalViewPerYear").toInt(), 1);
    EXPECT_EQ(shared("sReferenceCounter").toInt(), 0);
    EXPECT_EQ(shared("sImportDateRecent").toDouble(), double(float(now.toSecsSinceEpoch())));
    EXPECT_FALSE(local("lExportCSV").toBool());
    EXPECT_EQ(local("lReportTitle"), Value(""));
    EXPECT_TRUE(shared("sTemplateExport").isNone());
    EXPECT_EQ(local("lExportPDFMode").toInt(), 32767);
    // The library has to go before newPackage() moves the paths on. Each round thus starts with a
    // store that has not been migrated, and after the last one TearDown() finds no library to
    // close.
    library_->close();
    library_.reset();
    newPackage();
  }
}

// Opening a library whose local store is rebuilt migrates in the first sync run, before
// loading finishes (the library's currency is the process's then); a later opening of the
// same store does not migrate.
TEST_F(SettingsMigrationTest, FirstRunOfARebuiltStoreMigrates) {
  installLibrarySyncEngine();
  writeOldFile(fixture(QStringLiteral("settings-xml.plist")));
  // Opens the current package and waits until the first sync run is reported; false means that the
  // time ran out. The observer is added before opening, so the message cannot be missed.
  const auto openAndWaitForFirstRun = [this] {
    bool finished = false;
    const auto observerId = NotificationCenter::defaultCenter().addObserver(
        kLibraryDidFinishFirstSyncNotification, nullptr, [&](const Notification&) { finished = true; },
        NotificationCenter::Delivery::MainThread);
    open();
    // The message arrives on the main thread, which must process events to receive it. Each pass
    // takes up to about 10 ms, and after 20 seconds the wait gives up.
    const QDeadlineTimer deadline(20000);
    while (!finished && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // The observer writes to the local variable finished, so it must be removed before the lambda
    // returns.
    NotificationCenter::defaultCenter().removeObserver(observerId);
    return finished;
  };

  ASSERT_TRUE(openAndWaitForFirstRun());
  EXPECT_TRUE(migrated());
  EXPECT_EQ(VXLedraLibrary::currency(), QStringLiteral("EUR"));
  // Takes the mark back and saves it, while the old file still lies in the package. A migration at
  // the next opening would set the mark again, so finding it false afterwards shows that none ran.
  library_->settingsSynced()->setValue("sDidMigrateFromPlist", Value(false));
  ASSERT_TRUE(qySaveAndHandleError(*library_->moc()));
  library_->close();

  // No new package was made, so this opens the same one with the local store it already has.
  ASSERT_TRUE(openAndWaitForFirstRun());
  EXPECT_FALSE(migrated());
}

}  // namespace
}  // namespace qd
