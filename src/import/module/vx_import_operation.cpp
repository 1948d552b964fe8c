#include "import/module/vx_import_operation.h"

#include "foundation/logger.h"
#include "import/js/embedded_invoice.h"
#include "import/js/javascript_einvoice_api.h"
#include "import/js/javascript_features_api.h"
#include "import/js/thread_scripts.h"
#include "import/js/xml_text.h"
#include "import/module/content_type.h"
#include "import/module/import_candidates.h"
#include "import/module/import_item_kind.h"
#include "import/module/import_populate.h"
#include "import/module/mail_import.h"
#include "import/module/source_file_removal.h"
#include "import/module/url_download.h"
#include "import/ocr/image_to_pdf.h"
#include "library/vx_ledra_library.h"
#include "model/document_display_values.h"
#include "model/document_tags.h"
#include "model/smart_assignment.h"
#include "model/vx_classifier.h"
#include "platform/kit/file_tags.h"
#include "platform/kit/notification_center.h"
#include "platform/kit/serial_queue.h"
#include "platform/store/context_operations.h"
#include "sync/asset_url.h"
#include "uikit/localize.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

#include <exception>

namespace qd {

namespace {

const QString kEInvoiceTag = QStringLiteral("e-invoice");
const QString kUnsupported = QStringLiteral("Unsupported file type");
const QString kMailNotHandled =
    QStringLiteral("Email has not been handled due to internal error. Please contact support for help.");
constexpr int kLeastTextLength = 9;

// The cache key of content: the asset URL of the bytes names their size and checksum.
QString contentKey(const QByteArray& data) { return assetUrl(QStringLiteral("import"), 1, assetFileInfo(data)); }

// The whole file, or its first bytes up to the limit.
std::optional<QByteArray> readFile(const QString& path, qint64 limit = -1) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  QByteArray bytes = limit < 0 ? file.readAll() : file.read(limit);
  if (bytes.isEmpty()) return std::nullopt;
  return bytes;
}


// The contact the sender's earlier documents name, with its usual category. A contact the
// record already has stays, and no other document is touched.
void assignGuessedContact(DocumentSchema& doc) {
  if (doc.text(QStringLiteral("contact"))) return;
  if (std::optional<QString> contact = qyGuessContact(doc)) qyAssignSmartContactWithUid(doc, contact, false, true);
}

}  // namespace

FeatureLibrarySettings featureSettings(VXLedraLibrary& library) {
  FeatureLibrarySettings settings;
  settings.currency = VXLedraLibrary::currency();
  if (std::shared_ptr<SettingsSchema> shared = library.settingsSynced()) {
    FeatureLibrarySettings::Shared values;
    for (double rate : shared->qyTaxRatesList()) values.taxRates.push_back(Decimal::fromDouble(rate));
    values.preferMDY = shared->flag(QStringLiteral("sFeatureDateFormatMDY"));
    values.maxPages = shared->qyFeaturePages();
    settings.shared = std::move(values);
  }
  return settings;
}

struct VXImportOperation::Run {
  std::shared_ptr<VXLedraLibrary> library;
  ObjectContext* moc = nullptr;
  std::shared_ptr<DocumentSchema> doc;
  bool created = false;  // the run made doc
  QString uti;
  QByteArray data;
  QString originalUTI;
  QString assetOriginal;  // the source path of a local file
  QByteArray originalData;
  bool duplicateCheck = false;
  bool remote = false;
  bool applyValues = true;
  QStringList tagNames;
  std::optional<QString> reservedKey;  // content this run reserved in the duplicate cache
  QStringList storedAssets;            // asset URLs this run recorded in the duplicate cache
  std::optional<FeatureLibrarySettings> settings;
};

void VXImportOperation::inContext(Run& run, const std::function<void()>& work) { run.moc->performAndWait(work); }

VXImportOperation::VXImportOperation(std::weak_ptr<VXLedraLibrary> library, VXImportSessionPtr session)
    : library_(std::move(library)), session_(std::move(session)) {}

void VXImportOperation::setURL(const QUrl& url, std::optional<ObjectId> existing) {
  url_ = url;
  objectID_ = existing;
}

void VXImportOperation::setImportData(const QByteArray& data, const QString& type) {
  importData_ = data;
  importUTI_ = type;
}

void VXImportOperation::main() {
  if (isCancelled()) return;
  if (session_ && url_.isLocalFile()) session_->setCurrentItem(QFileInfo(url_.path()).fileName());
  Run run;
  run.library = library_.lock();
  if (!run.library || run.library->moc() == nullptr) {
    LumoLogger::log().warn(QStringLiteral("Error during import: %1").arg(QStringLiteral("library.moc note found")));
    return;
  }
  std::unique_ptr<ObjectContext> privateMOC;
  runOnMainAndWait([&] {
    if (run.library->moc() == nullptr) return;
    privateMOC = run.library->moc()->newChildContext();
    run.settings = featureSettings(*run.library);
  });
  if (!privateMOC) {
    QD_SOFT_ASSERT(!!(privateMOC));
    LumoLogger::log().warn(QStringLiteral("Error during import: %1").arg(QStringLiteral("subMoc was not created")));
    return;
  }
  run.moc = privateMOC.get();
  std::optional<ObjectId> importedId;
  QString importedUid;
  // The body runs on this queue's thread, whose script engines stay for the next import;
  // every step on the record hops into the context's own queue.
  std::optional<QString> failure;
  try {
    failure = mainImport(run);
  } catch (const std::exception& error) {
    failure = QString::fromUtf8(error.what());
  }
  privateMOC->performAndWait([&] {
    if (isCancelled()) {
      undoRecord(run);
      qySaveToParent(*run.moc);
      return;
    }
    if (failure) {
      finishFailed(run, *failure);
    } else if (run.doc) {
      importedId = run.doc->objectId();
      importedUid = run.doc->uid();
      run.doc->setValue(QStringLiteral("statusMessage"), Value());
      if (session_) session_->addImported();
    }
    qySaveToParent(*run.moc);
  });
  run.doc.reset();
  privateMOC.reset();
  if (!importedId) return;
  const VXImportSessionPtr session = session_;
  postToMain([session, id = *importedId, uid = importedUid] {
    NotificationCenter::defaultCenter().post(
        kDidImportItemNotification, session.get(),
        ValueObject{{QStringLiteral("docID"), Value(id.row)},
                    {QStringLiteral("docUID"), uid.isEmpty() ? Value::null() : Value(uid)}});
    if (session && session->selectAfterImport() && !uid.isEmpty())
      NotificationCenter::defaultCenter().post(kShouldSelectDocumentByUIDNotification, session.get(),
                                               ValueObject{{QStringLiteral("object"), uid}});
  });
}

void VXImportOperation::undoRecord(Run& run) {
  QStringList forgotten = run.storedAssets;
  if (run.reservedKey) forgotten.append(*run.reservedKey);
  if (!forgotten.isEmpty()) {
    const std::shared_ptr<VXLedraLibrary> library = run.library;
    runOnMainAndWait([&] {
      for (const QString& key : forgotten) library->duplicatesCache().set(key, std::nullopt);
    });
  }
  if (!run.doc) return;
  if (run.created)
    run.moc->deleteObject(run.doc);
  else
    run.doc->setValue(QStringLiteral("busy"), false);
}

// What the session's lines call the item: its record's title, else its file name.
QString VXImportOperation::itemTitle(const Run& run) const {
  QString title = run.doc ? run.doc->title() : QString();
  if (title.isEmpty()) title = QFileInfo(url_.path()).fileName();
  return title.isEmpty() ? QStringLiteral("Unknown") : title;
}

void VXImportOperation::finishFailed(Run& run, const QString& message) {
  // The session's line is the one its user sees (a command's stderr, the window's alert);
  // the log file keeps the failure in any case.
  LumoLogger::log().log(QStringLiteral("Error during import: %1").arg(message), session_ ? kLogInfo : kLogWarning);
  if (session_) session_->addErrorMessage(QStringLiteral("%1: %2").arg(itemTitle(run), message));
  undoRecord(run);
}

std::optional<QString> VXImportOperation::mainImport(Run& run) {
  if (objectID_) {
    inContext(run, [&] { run.doc = std::dynamic_pointer_cast<DocumentSchema>(run.moc->existingObject(*objectID_)); });
    if (!run.doc) return localize(QStringLiteral("Did not find object to update."));
    run.applyValues = false;
  }
  if (std::optional<QString> failure = resolveItem(run)) return failure;
  if (isCancelled()) return std::nullopt;
  if (run.duplicateCheck && isDuplicate(run)) return std::nullopt;

  bool made = false;
  inContext(run, [&] {
    makeRecord(run);
    if (!run.doc) return;
    made = true;
    // Noted before the busy state can reach the store: only this device resets it.
    if (UnfinishedImports* unfinished = run.library->unfinishedImports()) unfinished->add(run.doc->uid());
    run.doc->setValue(QStringLiteral("busy"), true);
    if (!run.doc->text(QStringLiteral("urlString")) && run.assetOriginal.isEmpty() && run.remote)
      run.doc->setValue(QStringLiteral("urlString"), url_.toString());
    qySaveToParent(*run.moc);
  });
  if (!made || isCancelled()) return std::nullopt;

  if (std::optional<QString> failure = convertByKind(run)) return failure;
  if (run.data.isEmpty()) return localize(QStringLiteral("File has no content"));
  LumoLogger::log().info(QStringLiteral("Process %1 with uti=%2")
                             .arg(QFileInfo(url_.path()).fileName(), importUTI_.isEmpty() ? run.uti : importUTI_));
  if (isCancelled()) return std::nullopt;

  recognise(run);
  if (isCancelled()) return std::nullopt;
  if (run.data.isEmpty()) return localize(QStringLiteral("File has no content"));
  if (std::optional<QString> failure = storeFiles(run)) return failure;
  inContext(run, [&] { run.doc->setValue(QStringLiteral("busy"), false); });
  if (isCancelled()) return std::nullopt;

  if (session_ && !run.assetOriginal.isEmpty() && session_->removesAfterImport(run.assetOriginal))
    scheduleSourceFileRemoval(run.assetOriginal);
  return std::nullopt;
}

// Nothing when the item can be imported, else the failure message.
std::optional<QString> VXImportOperation::resolveItem(Run& run) {
  if (!importData_.isEmpty() && !importUTI_.isEmpty()) {
    run.data = run.originalData = importData_;
    run.uti = run.originalUTI = importUTI_;
    run.duplicateCheck = true;
    return std::nullopt;
  }
  if (url_.isEmpty()) return localize(kUnsupported);
  if (!url_.isLocalFile()) {
    run.remote = true;
    return std::nullopt;
  }
  const QString path = qyFileURL(url_.toLocalFile()).toLocalFile();
  // A file that cannot be opened would otherwise read as one without content.
  if (QFile file(path); !file.open(QIODevice::ReadOnly))
    return QStringLiteral("The file could not be read: %1").arg(file.errorString());
  // The kind shows in the first bytes: a large file of another kind is never read whole.
  const QByteArray head = readFile(path, kContentTypeBytes).value_or(QByteArray());
  if (!conformsToTypes(importTypeOf(head, path), supportedFileTypes())) {
    LumoLogger::log().info(QStringLiteral("File type not supported of %1").arg(path));  // finishFailed says it
    return localize(kUnsupported);
  }
  run.assetOriginal = path;
  // The bytes are read once, here: the duplicate check and the conversion both use them,
  // and a file that vanishes later cannot change what was checked.
  run.data = run.originalData = readFile(path).value_or(QByteArray());
  run.uti = run.originalUTI = importTypeOf(run.data, path);
  if (objectID_) return std::nullopt;
  run.tagNames = vxFileTagNames(path).value_or(QStringList());
  run.tagNames += vxFileTagNames(QFileInfo(path).absolutePath()).value_or(QStringList());
  run.duplicateCheck = true;
  return std::nullopt;
}

// A duplicate of a watched folder ends silently: every start meets the folder's files
// again. Any other tells its session which document it found.
bool VXImportOperation::isDuplicate(Run& run) {
  if (run.originalData.isEmpty()) return false;
  std::optional<ObjectId> existing;
  const QByteArray data = run.originalData;
  const std::shared_ptr<VXLedraLibrary> library = run.library;
  runOnMainAndWait([&] { existing = library->findAndSetDuplicateWithData(data); });
  if (!existing) {
    run.reservedKey = contentKey(data);
    return false;
  }
  if (session_ && session_->sourceID()) return true;
  std::optional<QString> title;
  inContext(run, [&] { title = markDuplicate(run, *existing); });
  if (title && session_) {
    const QString reason = localize(QStringLiteral("Already in the library as “%1”")).arg(*title);
    session_->addDuplicateMessage(QStringLiteral("%1: %2").arg(itemTitle(run), reason));
  }
  return true;
}

// The title of the document found again, which is marked as such; none when it is gone.
std::optional<QString> VXImportOperation::markDuplicate(Run& run, ObjectId existing) {
  auto document = std::dynamic_pointer_cast<DocumentSchema>(run.moc->existingObject(existing));
  if (!document) return std::nullopt;
  if (document->isArchived() && session_ && session_->isManualMode())
    document->setValue(QStringLiteral("archived"), false);
  document->setValue(QStringLiteral("importGroupDate"), session_ ? session_->date() : QDateTime::currentDateTime());
  document->setValue(QStringLiteral("statusCode"), kDuplicateStatusCode);
  qySaveToParent(*run.moc);
  postToMain([] { NotificationCenter::defaultCenter().post(kShouldUpdateViewNotification); });
  return document->title().isEmpty() ? QStringLiteral("Unknown") : document->title();
}

void VXImportOperation::makeRecord(Run& run) {
  if (run.doc) return;
  run.doc = DocumentSchema::qyMakeDocumentSchemaWithMOC(*run.moc);
  if (!run.doc) return;
  run.created = true;
  run.doc->setValue(QStringLiteral("gross"), Value());
  if (url_.isValid() && !url_.isEmpty()) run.doc->setValue(QStringLiteral("title"), QFileInfo(url_.path()).fileName());
  if (std::optional<QString> notes = session_ ? session_->notes() : std::nullopt)
    run.doc->setValue(QStringLiteral("notes"), *notes);
  run.doc->setValue(QStringLiteral("importGroupDate"), session_ ? session_->date() : QDateTime::currentDateTime());
  run.doc->setQyCurrencyCode(DocumentSchema::defaultCurrencyCode());
  if (!run.tagNames.isEmpty()) qyTagsSetByString(*run.doc, run.tagNames);
}

std::optional<QString> VXImportOperation::convertImageToPDF(Run& run) {
  if (run.data.isEmpty()) return QStringLiteral("Data missing");
  if (run.uti.isEmpty()) return QStringLiteral("UTI missing");
  // Bytes that do not convert leave no content, and the import fails for that.
  QString refused, notice;
  run.data = convertToPDF(run.data, run.uti, nullptr, &refused, &notice).value_or(QByteArray());
  if (!refused.isEmpty()) return refused;
  // Imported all the same: the session tells its user which item went without its text.
  if (!notice.isEmpty()) {
    const QString line = QStringLiteral("%1: %2").arg(itemTitle(run), notice);
    if (session_) session_->addWarningMessage(line);
    else LumoLogger::log().warn(line);
  }
  if (!run.data.isEmpty()) run.uti = kPdfType;
  inContext(run, [&] { run.doc->setValue(QStringLiteral("ocr"), true); });
  return std::nullopt;
}

std::optional<QString> VXImportOperation::convertByKind(Run& run) {
  if (run.remote) return convertRemote(run);
  if (conformsToTypes(run.uti, {kPdfType})) {
    // Most PDFs carry no invoice file: no script engine is needed to know that.
    if (!embeddedInvoiceFileName(run.originalData)) return std::nullopt;
    if (std::optional<EInvoiceReading> invoice = threadEInvoiceScript().parseEInvoice(run.originalData))
      applyEInvoice(run, invoice->values);
    return std::nullopt;
  }
  if (conformsToTypes(run.uti, {kHtmlType})) return convertHTMLToPDF(run, run.originalData);
  if (conformsToTypes(run.uti, {kXmlType, QStringLiteral("text/xml")})) {
    const std::variant<QString, XmlTextError> xml = xmlTextOf(run.originalData);
    if (const auto* error = std::get_if<XmlTextError>(&xml)) return error->reason;
    std::optional<EInvoiceRendering> rendering = threadEInvoiceScript().pdfFromXml(std::get<QString>(xml));
    if (!rendering || rendering->pdf.isEmpty()) return threadEInvoiceScript().failureReason();
    run.data = rendering->pdf;
    run.uti = kPdfType;
    applyEInvoice(run, rendering->values);
    return std::nullopt;
  }
  if (conformsToTypes(run.uti, {kImageType})) return convertImageToPDF(run);
  if (conformsToTypes(run.uti, {kMailType})) return convertMail(run);
  return localize(kUnsupported);
}

// The PDF becomes the working bytes; their type stays, so rendered text is never recognised.
std::optional<QString> VXImportOperation::convertHTMLToPDF(Run& run, const VXProcessHTML::Input& html,
                                                           QHash<QString, HTMLResource> resources) {
  VXProcessHTML converter;
  converter.setResources(std::move(resources));
  converter.setCancelCheck([this] { return isCancelled(); });
  const VXProcessHTML::Result result = converter.performWithData(html);
  if (!result.failure.isEmpty()) return result.failure;
  if (result.pdf.isEmpty()) return localize(QStringLiteral("HTML to PDF conversion did fail"));
  run.data = result.pdf;
  inContext(run, [&] { run.doc->setValue(QStringLiteral("ocr"), false); });
  return std::nullopt;
}

// The first PDF attachment, else (and always in alternative mode) the body. The message,
// without an .emlx file's envelope, is the original file.
std::optional<QString> VXImportOperation::convertMail(Run& run) {
  if (run.data.isEmpty()) {
    LumoLogger::log().warn(QStringLiteral("Email without data"));
    return QStringLiteral("Email without data");
  }
  run.data = run.originalData = MailMessage::stripEmlxEnvelope(run.data);
  run.originalUTI = kMailType;
  const std::optional<MailMessage> mail = MailMessage::fromData(run.data);
  if (!mail) {
    LumoLogger::log().warn(QStringLiteral("No email instance"));
    return localize(kMailNotHandled);
  }
  inContext(run, [&] {
    if (!mail->subject().isEmpty()) run.doc->setValue(QStringLiteral("title"), mail->subject());
    if (mail->date()) setDayDate(*run.doc, mail->date());
    if (!mail->urlString().isEmpty()) run.doc->setValue(QStringLiteral("urlString"), mail->urlString());
  });
  const MailPart* attachment = session_ && session_->isAltMode() ? nullptr : firstPDFAttachment(*mail);
  if (attachment) {
    LumoLogger::log().info(QStringLiteral("Email handle attachment"));
    inContext(run, [&] {
      if (!attachment->fileName.isEmpty()) run.doc->setValue(QStringLiteral("title"), attachment->fileName);
    });
    run.uti = kPdfType;
    run.data = attachment->data;
    return std::nullopt;
  }
  if (!mail->bodyHTML()) return localize(kMailNotHandled);
  LumoLogger::log().info(QStringLiteral("Email handle html"));
  return convertHTMLToPDF(run, styledMailBody(*mail->bodyHTML()), mailResources(*mail));
}

// Addresses on this machine and those of PDF files are downloaded and must deliver a PDF,
// pictures become PDFs, and anything else is rendered as a web page.
std::optional<QString> VXImportOperation::convertRemote(Run& run) {
  const QString scheme = url_.scheme().toLower();
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return localize(kUnsupported);
  const QMimeType byName = QMimeDatabase().mimeTypeForFile(QFileInfo(url_.path()).fileName(), QMimeDatabase::MatchExtension);
  const bool pdf = url_.host() == QLatin1String("localhost") || byName.inherits(kPdfType);
  const bool image = !pdf && byName.name().startsWith(QLatin1String("image/"));
  if (!pdf && !image) {
    run.uti = run.originalUTI = kHtmlType;
    return convertHTMLToPDF(run, url_);
  }
  Download download = downloadURL(url_);
  if (!download.failure.isEmpty()) return download.failure;
  run.data = run.originalData = download.data;
  if (image) {
    run.uti = run.originalUTI = byName.name();
    return convertImageToPDF(run);
  }
  // A PDF may follow up to 1024 bytes of other matter; an HTML error page is no PDF.
  if (!run.data.left(1024).contains("%PDF-")) return localize(QStringLiteral("The address did not deliver a PDF"));
  run.uti = run.originalUTI = kPdfType;
  return std::nullopt;
}

void VXImportOperation::applyEInvoice(Run& run, const std::optional<RecognisedValues>& values) {
  inContext(run, [&] {
    qyTagsSetByString(*run.doc, {kEInvoiceTag});
    if (values && run.applyValues) importPopulateDocWithInfo(*values, *run.doc);
    assignGuessedContact(*run.doc);
  });
  run.applyValues = false;
}

void VXImportOperation::recognise(Run& run) {
  JavascriptFeaturesAPI& features = threadFeaturesScript();
  std::optional<Value> answer = features.parseFeaturesForImportWithData(run.data, run.settings);
  if (isCancelled()) return;
  if (conformsToTypes(run.uti, {kPdfType})) {
    const QString text = answer ? (*answer)["text"].toString() : QString();
    if (!hasUsableText(text)) {
      if (convertImageToPDF(run) || isCancelled() || run.data.isEmpty()) return;
      answer = features.parseFeaturesForImportWithData(run.data, run.settings);
    }
  }
  if (isCancelled() || !answer) return;
  const QString text = (*answer)["text"].toString();
  if (text.trimmed().size() < kLeastTextLength) return;
  inContext(run, [&] { applyFeatures(run, *answer); });
}

void VXImportOperation::applyFeatures(Run& run, const Value& answer) {
  const QString text = answer["text"].toString();
  if (run.doc->text(QStringLiteral("content")).value_or(QString()).isEmpty()) {
    run.doc->setValue(QStringLiteral("content"), text);
    run.doc->setValue(QStringLiteral("metaData"), VXClassifier::tokenStringForContent(text));
  }
  if (!run.applyValues) return;
  // The feature script answers a tax of 0 only where the document states it (0 % and 0,00).
  if (std::optional<RecognisedValues> values =
          recognisedValuesFromAnswer(std::optional<Value>(answer), ZeroTax::stated)) {
    // The whole text of the PDF stays the content; the script's text covers only its pages.
    values->content.reset();
    importPopulateDocWithInfo(*values, *run.doc);
  }
  assignGuessedContact(*run.doc);
}

std::optional<QString> VXImportOperation::storeFiles(Run& run) {
  const std::optional<QString> name =
      run.assetOriginal.isEmpty() ? std::nullopt : std::optional<QString>(QFileInfo(run.assetOriginal).fileName());
  const bool storeOriginal = !run.originalData.isEmpty() && run.originalData != run.data && !run.originalUTI.isEmpty();
  std::optional<QString> asset;
  std::optional<QString> original;
  const std::shared_ptr<VXLedraLibrary> library = run.library;
  ObjectId id;
  inContext(run, [&] { id = run.doc->objectId(); });
  runOnMainAndWait([&] {
    asset = library->assetStoreLocally(run.data, name, kPdfType);
    if (asset && storeOriginal) original = library->assetStoreLocally(run.originalData, name, run.originalUTI);
    // The cache knows the new document's contents from now on, and no longer the reservation.
    for (const std::optional<QString>& stored : {asset, original}) {
      if (!stored) continue;
      library->duplicatesCache().set(stored, id);
      run.storedAssets.append(*stored);
    }
  });
  if (!asset || (storeOriginal && !original)) return localize(QStringLiteral("The file could not be stored in the library"));
  run.reservedKey.reset();
  inContext(run, [&] {
    run.doc->setValue(QStringLiteral("asset"), *asset);
    if (!run.remote && !run.assetOriginal.isEmpty())
      run.doc->setValue(QStringLiteral("urlString"), QUrl::fromLocalFile(run.assetOriginal).toString());
    if (original) run.doc->setValue(QStringLiteral("assetOriginal"), *original);
  });
  return std::nullopt;
}

}  // namespace qd
