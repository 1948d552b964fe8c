/*
 * Manages one edited PDF together with a list of edit states, where the state at an index belongs
 * to the page at that index. Loading replaces document and states and empties the undo history,
 * while reloading swaps only the document and can be undone. The size in bytes is cached: a
 * content change marks it stale, and it is measured again on request by writing the whole
 * document. Listeners are told through runOnMainSync.
 */
#include "pdf/smart_pdf_document_manager.h"

#include <QFile>
#include <QLocale>
#include <QUuid>

#include "foundation/app_info.h"
#include "foundation/logger.h"
#include "foundation/main_thread.h"
#include "platform/kit/notification_center.h"
#include "platform/store/undo_manager.h"

namespace qd {

namespace {

QString fileCount(int64_t bytes) { return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat); }

}  // namespace

SmartPDFDocumentManagerGeneric::SmartPDFDocumentManagerGeneric()
    : pdfProducer(appName()),
      pdfDoc_(std::make_shared<SmartPDFDocument>()),
      id_(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()) {}

// A path that cannot be loaded leaves the empty document made by the delegated constructor.
SmartPDFDocumentManagerGeneric::SmartPDFDocumentManagerGeneric(const QString& path)
    : SmartPDFDocumentManagerGeneric() {
  load(path);
}

SmartPDFDocumentManagerGeneric::~SmartPDFDocumentManagerGeneric() = default;

void SmartPDFDocumentManagerGeneric::registerUndo(
    std::function<void(SmartPDFDocumentManagerGeneric&)> action) {
  if (!undoManager) return;
  undoManager->registerUndo([this, alive = std::weak_ptr<int>(alive_), action = std::move(action)] {
    // The weak reference to alive_ tells whether the manager still exists; a step that runs after
    // its end does nothing.
    if (alive.lock()) action(*this);
  });
}

void SmartPDFDocumentManagerGeneric::resetPagesMeta(std::shared_ptr<SmartPDFDocument> document) {
  // Older undo steps belong to the document being replaced, so they go before the new one takes
  // its place.
  if (undoManager) undoManager->removeAllActions();
  pdfDoc_ = std::move(document);
  pdfDoc_->setProducer(pdfProducer);
  std::vector<SmartPDFPageMeta> metas;
  metas.reserve(static_cast<size_t>(pdfDoc_->pageCount()));
  for (const std::shared_ptr<SmartPDFPage>& page : pdfDoc_->pages()) {
    SmartPDFPageMeta meta;
    // The states are built in page order, which lets an index serve for both the document and
    // pagesMeta_.
    meta.originalPage = page;
    meta.settle();  // born settled
    metas.push_back(std::move(meta));
  }
  pagesMeta_ = std::move(metas);
}

bool SmartPDFDocumentManagerGeneric::load(const QByteArray& data) {
  std::unique_ptr<SmartPDFDocument> document = SmartPDFDocument::fromData(data);
  // The bytes are parsed before anything is assigned, so unreadable data leaves the current
  // document, states and undo history untouched.
  if (!document) return false;
  originalBytes_ = data.size();
  resetPagesMeta(std::move(document));
  // Must follow the exchange of the document, because the notification names the current pdfDoc_
  // as its sender.
  setDocumentBytes(originalBytes_);
  return true;
}

bool SmartPDFDocumentManagerGeneric::load(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    LumoLogger::log().warn(QStringLiteral("Error loading document from ") + path + QStringLiteral(": ") +
                           file.errorString());
    return false;
  }
  return load(file.readAll());
}

// Unlike load, this keeps pagesMeta_ and the undo history. Unreadable data changes nothing.
void SmartPDFDocumentManagerGeneric::reload(const QByteArray& data) {
  std::unique_ptr<SmartPDFDocument> document = SmartPDFDocument::fromData(data);
  if (!document) return;
  originalBytes_ = data.size();
  // Written out before pdfDoc_ is replaced, since the undo step needs the bytes of the old
  // document. If writing fails, the reload goes ahead without an undo step. Undoing calls reload
  // again, which registers the state it replaces in turn.
  std::optional<QByteArray> previous = pdfDoc_->dataRepresentation();
  if (previous) {
    registerUndo(
        [previous = *previous](SmartPDFDocumentManagerGeneric& manager) { manager.reload(previous); });
  }
  pdfDoc_ = std::move(document);
  pdfDoc_->setProducer(pdfProducer);
  setDocumentBytes(originalBytes_);
}

void SmartPDFDocumentManagerGeneric::wait() {
  runOnMainSync([] { LumoLogger::log().trace(QStringLiteral("Wait until PDF manipulations are done")); });
}

std::optional<QByteArray> SmartPDFDocumentManagerGeneric::dataRepresentation(bool pdfA) {
  // Set before every write, so the output names pdfProducer as producer and creator whatever the
  // loaded file said. This changes the open document too, not just the bytes.
  pdfDoc_->setProducer(pdfProducer);
  pdfDoc_->setCreator(pdfProducer);
  if (pdfA) {
    // Writing PDF/A takes more than this engine does (embedded fonts, colour profiles, XMP
    // metadata); claiming it without them would make a file that fails validation.
    LumoLogger::log().warn(QStringLiteral("PDF/A is not supported; writing PDF without PDF/A conformance"));
  }
  return pdfDoc_->dataRepresentation();
}

void SmartPDFDocumentManagerGeneric::setDocumentBytes(int64_t bytes) {
  // Cleared before the comparison, because a measurement that finds the same size also makes the
  // cached value current. Only a different size is announced.
  needsUpdateDocumentBytes_ = false;
  LumoLogger::log().trace(QStringLiteral("setDocumentBytes ") + fileCount(bytes));
  if (bytes == documentBytes_) return;
  documentBytes_ = bytes;
  runOnMainSync([this] {
    LumoLogger::log().trace(QStringLiteral("notify setDocumentBytes ") + fileCount(documentBytes_));
    NotificationCenter::defaultCenter().post(kBytesChanged, pdfDoc_.get());
  });
}

void SmartPDFDocumentManagerGeneric::updateDocumentBytesIfNeeded() {
  // Tested here to spare the trip to the main thread when the size is current.
  if (!needsUpdateDocumentBytes_) return;
  runOnMainSync([this] {
    if (!needsUpdateDocumentBytes_) return;  // measured meanwhile
    // When the document cannot be written the flag stays set, so the next call measures again.
    if (std::optional<QByteArray> bytes = dataRepresentation(false)) setDocumentBytes(bytes->size());
  });
}

void SmartPDFDocumentManagerGeneric::didChangeDocument() {
  // Set ahead of the silent check: a silent change makes the size stale as well, it just tells
  // nobody.
  needsUpdateDocumentBytes_ = true;
  bool notify = silent <= 0;
  LumoLogger::log().trace(QStringLiteral("Did change document ") +
                          (notify ? QStringLiteral("(will notify!)") : QStringLiteral("(silently)")));
  if (!notify) return;
  runOnMainSync([this] {
    // The delegate is held weakly and may be gone; the notification is posted either way, after
    // the delegate has been told.
    if (std::shared_ptr<SmartPDFDocumentManagerDelegate> listener = delegate.lock())
      listener->documentDidChange();
    NotificationCenter::defaultCenter().post(kContentChanged, pdfDoc_.get());
  });
}

std::shared_ptr<SmartPDFPage> SmartPDFDocumentManagerGeneric::page(int64_t index) const {
  // The range is checked on the 64-bit index, before the cast to int could cut it.
  if (index < 0 || index >= pdfDoc_->pageCount()) return nullptr;
  return pdfDoc_->page(static_cast<int>(index));
}

std::optional<SmartPDFPageMeta> SmartPDFDocumentManagerGeneric::meta(int64_t index) const {
  // Both lengths are checked, since reload can bring a document with another page count than
  // pagesMeta_ has.
  if (index < 0 || index >= pdfDoc_->pageCount() || index >= static_cast<int64_t>(pagesMeta_.size())) {
    return std::nullopt;
  }
  return pagesMeta_[static_cast<size_t>(index)];
}

std::optional<SmartPDFPageMeta> SmartPDFDocumentManagerGeneric::meta(const QString& metaId) const {
  int64_t found = index(metaId);
  if (found == kNotFound) return std::nullopt;
  return pagesMeta_[static_cast<size_t>(found)];
}

int64_t SmartPDFDocumentManagerGeneric::index(const QString& metaId) const {
  // A linear search in page order; the first state with the id wins.
  for (size_t i = 0; i < pagesMeta_.size(); ++i) {
    if (pagesMeta_[i].id == metaId) return static_cast<int64_t>(i);
  }
  return kNotFound;
}

SmartFoundDocument SmartPDFDocumentManagerGeneric::foundDocument() const {
  SmartFoundDocument found;
  // Built from the edit states, not from the PDF text. A state without found content adds an empty
  // page, so positions still match the pages.
  found.pages.emplace();
  for (const SmartPDFPageMeta& meta : pagesMeta_)
    found.pages->push_back(meta.foundPage.value_or(SmartFoundPage{}));
  return found;
}

ValueObject SmartPDFDocumentManagerGeneric::info() const {
  ValueArray pages;
  for (int i = 0; i < pdfDoc_->pageCount(); ++i) {
    std::shared_ptr<SmartPDFPage> page = pdfDoc_->page(i);
    if (!page || static_cast<size_t>(i) >= pagesMeta_.size()) {
      // An empty object holds the place of a page without a state, so the list stays as long as
      // the count.
      pages.emplace_back(ValueObject{});
      continue;
    }
    // Counts UTF-16 units plus one for each following space: "Hello world" as two words gives 5 +
    // 1 + 5 = 11.
    int64_t characters = 0;
    for (const PdfWord& word : page->pdfPage().words())
      characters += word.text.size() + (word.spaceAfter ? 1 : 0);
    pages.emplace_back(ValueObject{{"meta", pagesMeta_[static_cast<size_t>(i)].description()},
                                   {"page", ValueObject{{"stringCount", characters}}}});
  }
  return ValueObject{{"count", pdfDoc_->pageCount()}, {"pages", std::move(pages)}};
}

}  // namespace qd
