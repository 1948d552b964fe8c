// VXImportOperation: the import of one item into the open library — a local file, a web
// address, or bytes with their type — as one new document record (or a new file for an
// existing one). Runs on the library's import queue; several run side by side (import_concurrency.h).
//
// A run works in a private child context of the library's main context: the record is
// saved busy at once so that the list shows the import, then converted to PDF, recognised,
// filled, its files stored, and saved complete. A failed or cancelled run removes the record
// it made and releases the content it reserved in the duplicate cache, so a retry imports
// the file; a record that existed before stays, no longer busy. The source file is moved to
// the trash only after its file is stored.

#ifndef QUILLDESK_IMPORT_MODULE_VX_IMPORT_OPERATION_H_
#define QUILLDESK_IMPORT_MODULE_VX_IMPORT_OPERATION_H_

#include "foundation/interface_notifications.h"
#include "import/html/vx_process_html.h"
#include "import/js/recognised_values.h"
#include "import/module/vx_import_session.h"
#include "model/document_schema.h"
#include "platform/kit/operation.h"
#include "platform/store/object_id.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include "import/js/javascript_features_api.h"

#include <functional>
#include <memory>
#include <optional>

namespace qd {

class VXLedraLibrary;

// What the feature script is told of the library.
FeatureLibrarySettings featureSettings(VXLedraLibrary& library);

// The status of a document that an import met again.
constexpr int kDuplicateStatusCode = 333;

class VXImportOperation : public Operation {
 public:
  VXImportOperation(std::weak_ptr<VXLedraLibrary> library, VXImportSessionPtr session);

  // One of the three inputs, set before the operation is queued.
  void setURL(const QUrl& url, std::optional<ObjectId> existing = std::nullopt);
  void setImportData(const QByteArray& data, const QString& type);

  const std::optional<ObjectId>& objectID() const { return objectID_; }
  const VXImportSessionPtr& importSession() const { return session_; }

 protected:
  void main() override;

 private:
  struct Run;
  std::optional<QString> mainImport(Run& run);
  std::optional<QString> resolveItem(Run& run);
  bool isDuplicate(Run& run);
  std::optional<QString> markDuplicate(Run& run, ObjectId existing);
  void applyEInvoice(Run& run, const std::optional<RecognisedValues>& values);
  void applyFeatures(Run& run, const Value& answer);
  // Runs work on the private context's queue; every touch of the record goes through it.
  static void inContext(Run& run, const std::function<void()>& work);
  void makeRecord(Run& run);
  std::optional<QString> convertByKind(Run& run);
  std::optional<QString> convertImageToPDF(Run& run);
  std::optional<QString> convertHTMLToPDF(Run& run, const VXProcessHTML::Input& html,
                                          QHash<QString, HTMLResource> resources = {});
  std::optional<QString> convertMail(Run& run);
  std::optional<QString> convertRemote(Run& run);
  void recognise(Run& run);
  std::optional<QString> storeFiles(Run& run);
  void finishFailed(Run& run, const QString& message);
  QString itemTitle(const Run& run) const;
  void undoRecord(Run& run);

  std::weak_ptr<VXLedraLibrary> library_;
  VXImportSessionPtr session_;
  std::optional<ObjectId> objectID_;
  QUrl url_;
  QByteArray importData_;
  QString importUTI_;
};

}  // namespace qd

#endif  // QUILLDESK_IMPORT_MODULE_VX_IMPORT_OPERATION_H_
