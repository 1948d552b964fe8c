/*
 * Converts between SyncInfoFile and the JSON text of the info file. Writing turns the struct into
 * a Value, then into pretty bytes, then replaces the file; reading runs bytes, JSON and typed
 * fields in turn. Whichever reading stage fails leaves its reason in one string, which is logged
 * once at the end.
 */
#include "sync/info_file.h"

#include "foundation/json.h"
#include "foundation/logger.h"
#include "platform/kit/atomic_file.h"
#include "platform/kit/dates.h"
#include "foundation/device_id.h"
#include "sync/json_fields_p.h"
#include "sync/pretty_json.h"

namespace qd {

namespace {

Value infoFileValue(const SyncInfoFile& info) {
  Value value{{"apiVersion", info.apiVersion},
              {"workspaceId", info.workspaceId},
              {"workspaceType", info.workspaceType},
              {"createClientId", info.createClientId},
              {"createDate", info.createDate}};
  // Absent optional members are left out, never written as null.
  if (info.createDeviceId) value.insert(QStringLiteral("createDeviceId"), *info.createDeviceId);
  if (info.contentEncryption) value.insert(QStringLiteral("contentEncryption"), *info.contentEncryption);
  if (info.contentCompression) value.insert(QStringLiteral("contentCompression"), *info.contentCompression);
  return value;
}

std::optional<SyncInfoFile> infoFileFromValue(const Value& value, QString* error) {
  JsonFieldReader fields(value);
  SyncInfoFile info;
  // Only the kinds are checked, so any integer passes as apiVersion and any text as workspaceType.
  // The reader keeps its first failure, so a file lacking both workspaceId and createDate is
  // reported for workspaceId.
  info.apiVersion = fields.requiredInteger(QStringLiteral("apiVersion"));
  info.workspaceId = fields.requiredString(QStringLiteral("workspaceId"));
  info.workspaceType = fields.requiredString(QStringLiteral("workspaceType"));
  info.createClientId = fields.requiredString(QStringLiteral("createClientId"));
  info.createDate = fields.requiredInteger(QStringLiteral("createDate"));
  info.createDeviceId = fields.optionalString(QStringLiteral("createDeviceId"));
  // Optional does not mean lenient: a text such as "1" here rejects the whole file.
  info.contentEncryption = fields.optionalInteger(QStringLiteral("contentEncryption"));
  info.contentCompression = fields.optionalInteger(QStringLiteral("contentCompression"));
  // One check covers all the reads above; a partly filled struct never leaves this function.
  if (!fields.ok()) {
    *error = fields.error();
    return std::nullopt;
  }
  return info;
}

}  // namespace

QUrl infoFileUrl(const QUrl& libraryUrl) {
  // Without this test an empty URL would become the path "/info.json".
  if (libraryUrl.isEmpty()) return {};
  return appendingPathComponent(libraryUrl, kInfoFileName);
}

void createInfoFile(const QUrl& url, const QString& workspaceId, const QString& clientId) {
  // The member defaults supply apiVersion and workspaceType; contentEncryption and
  // contentCompression stay absent and so are left out of the file.
  SyncInfoFile info;
  info.workspaceId = workspaceId;
  info.createClientId = clientId;
  info.createDate = Clock::now().toSecsSinceEpoch();
  info.createDeviceId = currentDeviceId();
  writeInfoFile(url, info);
}

bool writeInfoFile(const QUrl& url, const SyncInfoFile& info) {
  QString error;
  // No folder is made here, so the package folder has to exist before the call.
  if (!writeFileAtomically(url.toLocalFile(), prettyJSONBytes(infoFileValue(info)), &error)) {
    LumoLogger::log().warn(QStringLiteral("Error writing file %1 %2").arg(url.toString(), error));
    return false;
  }
  return true;
}

std::optional<SyncInfoFile> readInfoFile(const QUrl& url) {
  if (url.isEmpty()) return std::nullopt;
  // Exact comparison on purpose: "Info.json" names a package folder, not the file.
  const QUrl fileUrl = url.fileName() == kInfoFileName ? url : infoFileUrl(url);
  FileReadError readError;
  QString error;
  std::optional<SyncInfoFile> info;
  if (const std::optional<QByteArray> bytes = readWholeFile(fileUrl.toLocalFile(), &readError)) {
    JSONParseError jsonError;
    if (const std::optional<Value> json = parseJSON(*bytes, &jsonError)) {
      info = infoFileFromValue(*json, &error);
    } else {
      error = QStringLiteral("invalid JSON at offset %1: %2").arg(jsonError.offset).arg(jsonError.message);
    }
  } else {
    error = readError.message;
  }
  // Logs the URL as it was passed in, so for a package the message names the folder, not the info
  // file inside it.
  if (!info) LumoLogger::log().info(QStringLiteral("Error reading file: %1 %2").arg(url.toString(), error));
  return info;
}

}  // namespace qd
