/*
 * Writes a sample library package from nothing. The target is checked and created first, then come
 * the info file, settings and client folders, then the script's records as a transaction file, and
 * the script's whole answer at the end. Each step returns its error text at once and removes
 * nothing, so a late failure leaves the earlier files in place. A second run at that path is then
 * refused, as the folder is no longer empty.
 */
#include "import/sample/sample_library.h"

#include <QDir>
#include <QFileInfo>

#include "foundation/logger.h"
#include "foundation/uid.h"
#include "import/js/javascript_fake_api.h"
#include "library/vx_ledra_settings.h"
#include "platform/kit/atomic_file.h"
#include "platform/kit/dates.h"
#include "sync/info_file.h"
#include "sync/pretty_json.h"
#include "sync/transaction.h"

namespace qd {

namespace {

// A sample library is written only where nothing would be overwritten or mixed into it.
bool isFreeTarget(const QString& path) {
  // Hidden and system entries count as content, so a folder holding just a dot file is not free. A
  // plain file at the path is refused too.
  QFileInfo info(path);
  if (!info.exists()) return true;
  return info.isDir() && QDir(path).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

// Logs the message and passes it back, so a failing step is one return statement. A value means
// failure here, and nullopt success.
std::optional<QString> failed(const QString& message) {
  LumoLogger::log().error(message);
  return message;
}

}  // namespace

std::optional<QString> generateFakeData(const QUrl& url, const SampleLibraryOptions& options) {
  const QString package = url.toLocalFile();
  if (package.isEmpty()) return failed(QStringLiteral("The sample library needs a local folder"));
  if (!isFreeTarget(package))
    return failed(QStringLiteral("%1 exists and is not empty; the sample library needs a new place").arg(package));
  QDir dir(package);
  if (!dir.mkpath(QStringLiteral("."))) return failed(QStringLiteral("Cannot create %1").arg(package));

  // The one client id goes into the info file and names the folders for transactions and assets,
  // so the three must keep using the same value.
  const QString workspaceId = qyUUID();
  const QString clientId = qyUUID();
  createInfoFile(QUrl::fromLocalFile(dir.filePath(kInfoFileName)), workspaceId, clientId);
  VXLedraSettings settings(Value(dir.filePath(QStringLiteral("Settings.plist"))),
                           ValueObject{{QStringLiteral("VXDefaultCurrency"), Value(QStringLiteral("EUR"))}});
  settings.flush();
  const QString transactions = dir.filePath(kTransactionsFolderName + QLatin1Char('/') + clientId);
  if (!dir.mkpath(transactions) || !dir.mkpath(dir.filePath(kAssetsFolderName + QLatin1Char('/') + clientId)))
    return failed(QStringLiteral("Cannot create the folders of %1").arg(package));

  JavascriptFakeAPI script(options.scriptFolder);
  script.setLocale(options.locale);
  const std::optional<Value> answer = script.generateFakeData(options.count, options.seed, options.referenceDate);
  // From here on the package already has its info file and folders, so it can be opened even
  // though the records are missing.
  if (!answer) return failed(QStringLiteral("The sample-data script made nothing"));
  // Refers into answer, which therefore has to live on unchanged until the records are encoded.
  const Value& items = (*answer)[QStringLiteral("items")];
  if (!items.isArray()) return failed(QStringLiteral("The sample-data script gave no records"));

  const QUrl target = numberedFolderURL(QUrl::fromLocalFile(transactions), 0, false, QStringLiteral(".dat"));
  QString error;
  if (!writeFileAtomically(target.toLocalFile(), encodeTransaction(items.toArray(), Clock::now().toSecsSinceEpoch()),
                           &error))
    return failed(QStringLiteral("Error writing changes: ") + error);
  // Written last: its presence tells the next opening that the records are complete and
  // their PDFs are due.
  if (!writeFileAtomically(dir.filePath(kFakeDataFileName), prettyJSONBytes(*answer), &error))
    return failed(QStringLiteral("Error writing changes: ") + error);
  return std::nullopt;
}

}  // namespace qd
