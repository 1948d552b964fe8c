/*
 * Carries the settings of an older library into its shared settings record and its device record.
 * The table kOldSettings pairs an old key with its source, target record, attribute, kind of value
 * and default. copyOldSettings walks the table: oldValue reads the raw value, converted turns it
 * into the new form, and the result is set on the chosen record. Tax rates leave this path and go
 * through their own setter. VXLedraLibrary::migrateSettings checks the mark, the file and the
 * records before it changes anything, then copies, sets the mark and saves once.
 */
#include "library/migration/settings_migration.h"

#include "foundation/logger.h"
#include "foundation/tax_rate.h"
#include "library/vx_ledra_library.h"
#include "model/currency.h"
#include "platform/kit/dates.h"
#include "platform/store/context_operations.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace qd {
namespace {

// The source also decides how strictly a value is read: flag() and smallInteger() treat the same
// value differently depending on it.
enum class From { PackageFile, UserDefaults };
enum class Into { Shared, Device };
// Selects the branch in converted(). TaxRates is dealt with in copyOldSettings instead, and
// SmallInteger also changes how oldValue reads the user defaults.
enum class As { Currency, TaxRates, Text, Flag, SmallInteger, Integer, Template, Date };

// One row of the table. The fallback is an int for flags too, so true is held as 1 and flag()
// compares it with 0; the other kinds choose their default in converted() or copyOldSettings.
struct OldSetting {
  const char* key;
  From from;
  Into into;
  const char* attribute;
  As as;
  int fallback = 0;  // flags and integers
};

// In the order in which they are copied.
constexpr OldSetting kOldSettings[] = {
    {"VXDefaultCurrency", From::PackageFile, Into::Shared, "sCurrency", As::Currency},
    {"VXPrefRatesVAT", From::PackageFile, Into::Shared, "sTaxRatesJson", As::TaxRates},
    {"SepaDebitorName", From::PackageFile, Into::Shared, "sSepaDebitorName", As::Text},
    {"SepaDebitorIBAN", From::PackageFile, Into::Shared, "sSepaDebitorIBAN", As::Text},
    {"SepaDebitorBIC", From::PackageFile, Into::Shared, "sSepaDebitorBIC", As::Text},
    {"JournalViewPerYear", From::PackageFile, Into::Shared, "sJournalViewPerYear", As::SmallInteger, 1},
    {"PaymentDateSignificant", From::UserDefaults, Into::Shared, "sPaymentDateSignificant", As::Flag, false},
    {"ShowArchived", From::UserDefaults, Into::Device, "lShowArchived", As::Flag, false},
    {"showReference", From::UserDefaults, Into::Shared, "sShowReference", As::Flag, false},
    {"showTitle", From::UserDefaults, Into::Shared, "sShowTitle", As::Flag, true},
    {"showTax", From::UserDefaults, Into::Shared, "sShowTax", As::Flag, true},
    {"showSender", From::UserDefaults, Into::Shared, "sShowContact", As::Flag, true},
    {"showCategory", From::UserDefaults, Into::Shared, "sShowCategory", As::Flag, true},
    {"showTags", From::UserDefaults, Into::Shared, "sShowTag", As::Flag, true},
    {"showNotes", From::UserDefaults, Into::Shared, "sShowNotes", As::Flag, true},
    {"showPayment", From::UserDefaults, Into::Shared, "sShowPayment", As::Flag, true},
    {"showBank", From::UserDefaults, Into::Shared, "sShowBank", As::Flag, true},
    {"exportPattern", From::PackageFile, Into::Shared, "sTemplateExport", As::Template},
    {"reasonPattern", From::PackageFile, Into::Shared, "sTemplateBankReason", As::Template},
    {"topLeftPattern", From::PackageFile, Into::Shared, "sTemplatePDFTopLeft", As::Template},
    {"topRightPattern", From::PackageFile, Into::Shared, "sTemplatePDFTopRight", As::Template},
    {"bottomLeftPattern", From::PackageFile, Into::Shared, "sTemplatePDFBottomLeft", As::Template},
    {"bottomRightPattern", From::PackageFile, Into::Shared, "sTemplatePDFBottomRight", As::Template},
    {"referencePattern", From::PackageFile, Into::Shared, "sTemplateReference", As::Template},
    {"referenceCounter", From::PackageFile, Into::Shared, "sReferenceCounter", As::Integer, 0},
    {"recentImportDate", From::PackageFile, Into::Shared, "sImportDateRecent", As::Date},
    {"ExportCSV", From::PackageFile, Into::Device, "lExportCSV", As::Flag, false},
    {"ExportDATEV", From::UserDefaults, Into::Device, "lExportDATEV", As::Flag, false},
    {"ExportJSON", From::UserDefaults, Into::Device, "lExportJSON", As::Flag, false},
    {"ExportOriginal", From::UserDefaults, Into::Device, "lExportOriginal", As::Flag, false},
    {"ExportPDF", From::UserDefaults, Into::Device, "lExportPDF", As::Flag, true},
    {"ExportPDFFormatted", From::UserDefaults, Into::Device, "lExportPDFFormatted", As::Flag, false},
    {"ExportPDFDuplex", From::UserDefaults, Into::Device, "lExportPDFDuplex", As::Flag, false},
    {"ExportPDFMode", From::UserDefaults, Into::Device, "lExportPDFMode", As::SmallInteger, 0},
    {"ExportXLS", From::UserDefaults, Into::Device, "lExportXLS", As::Flag, true},
    {"ExportXLSGrouped", From::UserDefaults, Into::Device, "lExportXLSGrouped", As::Flag, false},
    {"ExportSign", From::UserDefaults, Into::Device, "lExportSign", As::Flag, false},
    {"ExportZIP", From::UserDefaults, Into::Device, "lExportZIP", As::Flag, false},
    {"ReportAttach", From::PackageFile, Into::Device, "lReportAttach", As::Flag, false},
    {"ReportAttachFormatted", From::PackageFile, Into::Device, "lReportAttachFormatted", As::Flag, false},
    {"ReportShowLandscape", From::PackageFile, Into::Device, "lReportLandscape", As::Flag, false},
    {"ReportSign", From::PackageFile, Into::Device, "lReportSign", As::Flag, false},
    {"ReportShowSum", From::PackageFile, Into::Device, "lReportSum", As::Flag, false},
    {"ReportTitle", From::PackageFile, Into::Device, "lReportTitle", As::Text},
    {"DashboardAmountsNet", From::UserDefaults, Into::Device, "lDashboardAmountsNet", As::Flag, false},
    {"DateFormatMDY", From::UserDefaults, Into::Shared, "sFeatureDateFormatMDY", As::Flag, false},
};

// Integers and reals; Booleans and numeric text are no numbers here.
std::optional<double> number(const Value& value) {
  if (value.isInt()) return double(value.toInt());
  if (value.isDouble()) return value.toDouble();
  return std::nullopt;
}

// A whole number, also when written as a real with no fraction.
std::optional<int64_t> wholeNumber(const Value& value) {
  if (value.isInt()) return value.toInt();
  // 3.0 gives 3, while 2.5 or the text "3" gives nothing.
  if (!value.isDouble()) return std::nullopt;
  const double number = value.toDouble();
  // 2^63 itself is no int64; every double below it in magnitude that is whole is one.
  if (std::trunc(number) != number || std::fabs(number) >= 9223372036854775808.0) return std::nullopt;
  // The check above must come first, because converting a double outside the int64 range is
  // undefined. It also stops NaN, which is unequal to itself, and the infinities, which exceed the
  // limit.
  return static_cast<int64_t>(number);
}

// The ISO code of the application's default locale; a locale without a currency, such as the C
// locale, gives the fallback code.
QString localeCurrencyCode() {
  const QString code = QLocale().currencySymbol(QLocale::CurrencyIsoCode);
  return code.isEmpty() ? kFallbackCurrencyCode : code;
}

// Rates keyed as every rate is keyed; a later rate with the same key replaces the earlier.
std::optional<TaxRateMap> taxRatesFrom(const Value& old) {
  // An empty array is a valid answer and yields an empty map, so the caller keeps "no rates" and
  // does not put in the defaults.
  if (!old.isArray()) return std::nullopt;
  TaxRateMap rates;
  for (const Value& element : old.toArray()) {
    const std::optional<double> rate = number(element);
    // One element that is no number discards the whole list: [19, "7"] yields nothing, and the
    // caller then writes the region's default rates, not just the 19.
    if (!rate) return std::nullopt;
    rates[qyKeyForTaxRate(*rate)] = TaxRate{*rate};
  }
  return rates;
}

// The text form of a serialised template: base64 without line feeds and padding.
QString templateText(const QByteArray& archive) {
  // The single byte "A" encodes as "QQ==" and is returned as "QQ".
  QString text = QString::fromLatin1(archive.toBase64());
  text.remove(QLatin1Char('\n'));
  text.remove(QLatin1Char('='));
  return text;
}

// The package file's values have the types the older version wrote; the user defaults
// take any number as a flag, as the older version read them.
bool flag(const OldSetting& row, const Value& old) {
  // Booleans are tested first because number() does not accept them.
  if (old.isBool()) return old.toBool();
  // An integer 1 under "ShowArchived" in the user defaults is true; the same 1 under "ExportCSV"
  // in the package file is not accepted and gives that row's fallback, false.
  if (row.from == From::UserDefaults && number(old)) return *number(old) != 0;
  return row.fallback != 0;
}

// An old integer setting outside the 16-bit range: the package file's value counts as
// missing, the user default is clamped.
int64_t smallInteger(const OldSetting& row, const Value& old) {
  // Held as int64_t so that std::clamp sees one type for all three arguments and the comparison
  // takes place before any narrowing.
  constexpr int64_t low = std::numeric_limits<int16_t>::min();
  constexpr int64_t high = std::numeric_limits<int16_t>::max();
  const std::optional<int64_t> number = wholeNumber(old);
  if (!number) return row.fallback;
  // 40000 from the user defaults becomes 32767.
  if (row.from == From::UserDefaults) return std::clamp(*number, low, high);
  // 40000 under "JournalViewPerYear" in the package file becomes that row's fallback, 1.
  return *number >= low && *number <= high ? *number : row.fallback;
}

// Replaces a missing or mistyped old value by the default of its kind, so the caller can set the
// result without checking it.
Value converted(const OldSetting& row, const Value& old) {
  switch (row.as) {
    case As::Currency:
      // Any string is kept as it is, even an empty one or an unknown code; only a value of another
      // type leads to the locale's currency.
      return old.isString() ? old : Value(localeCurrencyCode());
    case As::Text:
      return old.isString() ? old : Value(QString());
    case As::Flag:
      return Value(flag(row, old));
    case As::SmallInteger:
      return Value(smallInteger(row, old));
    case As::Integer:
      // No 16-bit limit applies here: 70000 stays 70000, and 12.0 becomes 12.
      return Value(wholeNumber(old).value_or(row.fallback));
    case As::Template:
      // Without bytes the result is a default-constructed Value, not an empty string as for Text.
      return old.isBytes() ? Value(templateText(old.toBytes())) : Value();
    case As::Date: {
      // A missing date becomes the moment of copying. The result is seconds since 1970, and a
      // float has 24 significant bits, so current times fall on steps of 128 seconds: 1700000100
      // is stored as 1700000128.
      const QDateTime date = old.isDate() ? old.toDate() : Clock::now();
      // Kept as a 32-bit float, like the attribute.
      return Value(double(float(double(date.toMSecsSinceEpoch()) / 1000.0)));
    }
    // copyOldSettings handles these rows before it calls converted(); the case is listed so that
    // the switch covers every kind.
    case As::TaxRates:
      break;
  }
  return Value();
}

// Fetches the raw value from the row's source; its type is judged later, in converted().
Value oldValue(const OldSetting& row, const VXLedraSettings& packageFile, const UserDefaults& defaults) {
  const QString key = QString::fromLatin1(row.key);
  if (row.from == From::PackageFile) return packageFile.value(key);
  // The integer accessor of the older version: anything else reads as 0.
  if (row.as == As::SmallInteger) return Value(defaults.intValue(key, 0));
  return defaults.value(key);
}

}  // namespace

// Rows are handled independently, so a bad value affects its own attribute only.
void copyOldSettings(const VXLedraSettings& packageFile, const UserDefaults& defaults, SettingsSchema& shared,
                     LocalSchema& local) {
  for (const OldSetting& row : kOldSettings) {
    const Value old = oldValue(row, packageFile, defaults);
    if (row.as == As::TaxRates) {
      // The rates are a map and not a single Value, hence the typed setter. The region's defaults
      // stand in only when taxRatesFrom returns nothing.
      shared.setQyTaxRates(taxRatesFrom(old).value_or(defaultTaxRatesForCurrentRegion()));
      continue;
    }
    // The casts give both branches the common type Record, which the conditional expression needs.
    Record& record = row.into == Into::Shared ? static_cast<Record&>(shared) : static_cast<Record&>(local);
    record.setValue(QString::fromLatin1(row.attribute), converted(row, old));
  }
}

// Each early return leaves both records and the mark untouched, so a later call starts again from
// the beginning.
void VXLedraLibrary::migrateSettings() {
  const std::shared_ptr<SettingsSchema> shared = settingsSynced();
  if (!shared || shared->primitiveValue(QStringLiteral("sDidMigrateFromPlist")).toBool()) return;
  if (!fileURL().isLocalFile()) return;
  const QString path = QDir(fileURL().toLocalFile()).filePath(kOldSettingsFileName);
  // Without the old file the mark stays unset, and the next call looks for the file again.
  if (!QFileInfo(path).isFile()) return;
  const std::shared_ptr<LocalSchema> local = settingsLocal();
  // Checked before the first write, so that the shared record is not filled while the device
  // record or the context to save is absent.
  if (!local || !moc()) return;
  const VXLedraSettings packageFile(Value(QUrl::fromLocalFile(path)));
  LumoLogger::log().info(QStringLiteral("#sync #read migrateSettings plist once!"));
  copyOldSettings(packageFile, UserDefaults::standard(), *shared, *local);
  // Set after the copy and before the save, so the mark goes into the same save as the copied
  // values. Once it is set, later calls return early and do not overwrite settings changed since.
  shared->setValue(QStringLiteral("sDidMigrateFromPlist"), Value(true));
  qySaveAndHandleError(*moc());
}

}  // namespace qd
