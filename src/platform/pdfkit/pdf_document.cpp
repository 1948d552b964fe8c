#include "platform/pdfkit/pdf_document.h"

#include "platform/kit/log.h"
#include "platform/pdfkit/pdf_canvas.h"
#include "platform/pdfkit/pdf_canvas_resources_p.h"
#include "platform/pdfkit/pdf_document_p.h"
#include "platform/pdfkit/pdf_page.h"

#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <QFile>

#include <algorithm>
#include <source_location>
#include <set>

namespace qd {

namespace {

// The line is the caller's, so a log line points at the place that wrote it.
void logPdf(int level, const char* function, const QString& message,
            std::source_location where = std::source_location::current()) {
  LumoLog::shared().logLevel(level, where.file_name(), function, static_cast<int>(where.line()), std::nullopt, message);
}

// poppler reports damage it works around on stderr by default; those lines belong in our
// log, at debug level: what matters reaches the caller as a result.
void routePopplerMessages() {
  static std::once_flag once;
  std::call_once(once, [] {
    poppler::set_debug_error_function(
        [](const std::string& message, void*) {
          logPdf(kLogDebug, "poppler", QString::fromStdString(message));
        },
        nullptr);
  });
}

std::unique_ptr<QPDF> newQpdf() {
  auto qpdf = std::make_unique<QPDF>();
  // Warnings are collected and logged as one line per document, not printed.
  qpdf->setSuppressWarnings(true);
  // Pages copied out of this document carry their stream data with them, so a copy never
  // reads from this document again (which would need this document's lock).
  qpdf->setImmediateCopyFrom(true);
  return qpdf;
}

// Counts the page references of the page tree, stopping past the limit. qpdf's own walk
// copies a page object that is referenced twice, so a small file listing one page a
// million times would make it allocate a million pages; this walk only reads.
int countPageReferences(QPDFObjectHandle root, int limit) {
  int count = 0;
  std::set<QPDFObjGen> visitedNodes;  // against cycles in the tree
  std::vector<QPDFObjectHandle> pending{root};
  while (!pending.empty() && count <= limit) {
    QPDFObjectHandle node = pending.back();
    pending.pop_back();
    if (node.isIndirect() && !visitedNodes.insert(node.getObjGen()).second) continue;
    QPDFObjectHandle kids = node.getKey("/Kids");
    if (!kids.isArray()) continue;
    for (int i = 0; i < kids.getArrayNItems() && count <= limit; ++i) {
      QPDFObjectHandle kid = kids.getArrayItem(i);
      if (kid.isDictionary() && kid.hasKey("/Kids")) {
        pending.push_back(kid);
      } else {
        ++count;
      }
    }
  }
  return count;
}

PdfError makeError(PdfError::Kind kind, const QString& message) { return PdfError{kind, message}; }

void setError(PdfError* error, PdfError value) {
  if (error) *error = std::move(value);
}

void restoreKey(QPDFObjectHandle& dict, const std::string& key, QPDFObjectHandle value) {
  if (value.isNull()) {
    dict.removeKey(key);
  } else {
    dict.replaceKey(key, value);
  }
}

// Puts the canvas over the page: the page's content bracketed in q/Q, then the canvas,
// with what the canvas names added to a copy of the page's resources.
void addOverlay(QPDF& qpdf, QPDFObjectHandle page, const PdfCanvas& canvas, CanvasResources& shared) {
  page.replaceKey("/Resources", shared.resourcesFor(page.getKey("/Resources"), canvas));

  // A new array rather than addPageContents, which may change the page's own array.
  QPDFObjectHandle contents = QPDFObjectHandle::newArray();
  contents.appendItem(qpdf.newStream("q\n"));
  QPDFObjectHandle original = page.getKey("/Contents");
  if (original.isArray()) {
    for (int i = 0; i < original.getArrayNItems(); ++i) contents.appendItem(original.getArrayItem(i));
  } else if (original.isStream()) {
    contents.appendItem(original);
  }
  contents.appendItem(qpdf.newStream("Q\n" + canvas.content().toStdString()));
  page.replaceKey("/Contents", contents);
}

}  // namespace

std::unique_ptr<poppler::document> loadPoppler(const QByteArray& bytes) {
  routePopplerMessages();
  std::unique_ptr<poppler::document> document(
      poppler::document::load_from_raw_data(bytes.constData(), static_cast<int>(bytes.size())));
  if (!document || document->is_locked()) return nullptr;
  return document;
}

QPDFObjectHandle PdfDocument::Members::pageObject(int objectId, int generation) const {
  int index = pageIndex(objectId, generation);
  if (index < 0) return QPDFObjectHandle::newNull();
  return qpdf->getAllPages().at(static_cast<size_t>(index));
}

int PdfDocument::Members::pageIndex(int objectId, int generation) const {
  if (objectId <= 0) return -1;
  try {
    return qpdf->findPage(QPDFObjGen(objectId, generation));
  } catch (const std::exception&) {
    return -1;  // qpdf's way of saying "no page of this document"
  }
}

poppler::document* PdfDocument::Members::popplerDocument() {
  if (popplerStale) {
    poppler.reset();  // it reads popplerBytes in place
    popplerBytes.clear();
    popplerStale = false;
    if (std::optional<QByteArray> bytes = writePlain(nullptr)) {
      popplerBytes = *bytes;
      poppler = loadPoppler(popplerBytes);
    }
  }
  return poppler.get();
}

std::optional<QByteArray> PdfDocument::Members::writePlain(PdfError* error) {
  try {
    // A damaged file whose page tree is gone would be written with "/Pages null": a PDF no
    // reader opens, and pages added to it are lost. Better no bytes than those.
    if (!qpdf->getRoot().getKey("/Pages").isDictionary()) {
      logPdf(kLogWarning, __func__, QStringLiteral("Cannot write PDF: it has no page tree"));
      setError(error, makeError(PdfError::Kind::WriteFailed, QStringLiteral("The PDF has no page tree")));
      return std::nullopt;
    }
    QPDFWriter writer(*qpdf);
    writer.setOutputMemory();
    writer.write();
    std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
    return QByteArray(reinterpret_cast<const char*>(buffer->getBuffer()), static_cast<qsizetype>(buffer->getSize()));
  } catch (const std::exception& e) {
    logPdf(kLogWarning, __func__, QStringLiteral("Cannot write PDF: %1").arg(QString::fromUtf8(e.what())));
    setError(error, makeError(PdfError::Kind::WriteFailed, QString::fromUtf8(e.what())));
    return std::nullopt;
  }
}

PdfDocument::PdfDocument(std::unique_ptr<Members> members) : m_(std::move(members)) {}

PdfDocument::~PdfDocument() {
  // poppler reads popplerBytes in place: it goes first.
  m_->poppler.reset();
}

std::shared_ptr<PdfDocument> PdfDocument::create() {
  auto members = std::make_unique<Members>();
  members->qpdf = newQpdf();
  members->qpdf->emptyPDF();
  return std::shared_ptr<PdfDocument>(new PdfDocument(std::move(members)));
}

std::shared_ptr<PdfDocument> PdfDocument::open(const QByteArray& data, PdfError* error) {
  auto members = std::make_unique<Members>();
  // Shared copies, no copying: they keep the bytes alive and unchanged.
  members->qpdfSource = data;
  members->popplerBytes = data;
  bool countRepaired = false;
  try {
    members->qpdf = newQpdf();
    members->qpdf->processMemoryFile("document", members->qpdfSource.constData(),
                                     static_cast<size_t>(members->qpdfSource.size()));
    QPDFObjectHandle root = members->qpdf->getRoot().getKey("/Pages");
    if (countPageReferences(root, kMaxPageCount) > kMaxPageCount) {
      setError(error, makeError(PdfError::Kind::TooManyPages,
                                QStringLiteral("more than %1 pages").arg(kMaxPageCount)));
      return nullptr;
    }
    // A /Count that lies makes poppler look for pages that are not there; qpdf counted them.
    auto count = static_cast<long long>(members->qpdf->getAllPages().size());
    QPDFObjectHandle counted = members->qpdf->getRoot().getKey("/Pages");
    if (!counted.getKey("/Count").isInteger() || counted.getKey("/Count").getIntValue() != count) {
      counted.replaceKey("/Count", QPDFObjectHandle::newInteger(count));
      countRepaired = true;
    }
    for (QPDFObjectHandle page : members->qpdf->getAllPages()) {
      if (!page.hasKey("/Resources")) members->inheritedResources.insert({page.getObjectID(), page.getGeneration()});
    }
    // Every page carries its own box, rotation and resources from here on, so a page
    // copied into another document takes them along.
    members->qpdf->pushInheritedAttributesToPage();
  } catch (const QPDFExc& e) {
    bool password = e.getErrorCode() == qpdf_e_password;
    setError(error, makeError(password ? PdfError::Kind::PasswordRequired : PdfError::Kind::NotPdf,
                              QString::fromUtf8(e.what())));
    return nullptr;
  } catch (const std::exception& e) {
    setError(error, makeError(PdfError::Kind::NotPdf, QString::fromUtf8(e.what())));
    return nullptr;
  }
  if (countRepaired) {
    logPdf(kLogWarning, __func__, QStringLiteral("PDF repaired: the page tree miscounts its pages"));
  }
  if (members->qpdf->anyWarnings()) {
    std::vector<QPDFExc> warnings = members->qpdf->getWarnings();
    logPdf(kLogWarning, __func__,
           QStringLiteral("PDF repaired, %1 warnings, first: %2")
               .arg(warnings.size())
               .arg(QString::fromUtf8(warnings.front().what())));
    // poppler repairs in its own way; it reads qpdf's repaired structure instead.
    members->popplerStale = true;
  } else if (!countRepaired) {
    members->popplerStale = false;
    members->poppler = loadPoppler(members->popplerBytes);
    // poppler believes the page tree's /Count, qpdf counts the pages; where they differ,
    // poppler reads qpdf's structure so that page numbers mean the same page in both.
    int pages = static_cast<int>(members->qpdf->getAllPages().size());
    if (!members->poppler || members->poppler->pages() != pages) {
      members->poppler.reset();
      members->popplerStale = true;
    }
  }
  return std::shared_ptr<PdfDocument>(new PdfDocument(std::move(members)));
}

std::shared_ptr<PdfDocument> PdfDocument::openFile(const QString& path, PdfError* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    setError(error, makeError(PdfError::Kind::Unreadable, file.errorString()));
    return nullptr;
  }
  return open(file.readAll(), error);
}

int PdfDocument::pageCount() const {
  std::lock_guard lock(m_->mutex);
  return static_cast<int>(m_->qpdf->getAllPages().size());
}

PdfPage PdfDocument::page(int index) {
  std::lock_guard lock(m_->mutex);
  const std::vector<QPDFObjectHandle>& pages = m_->qpdf->getAllPages();
  if (index < 0 || static_cast<size_t>(index) >= pages.size()) return {};
  QPDFObjGen og = pages[static_cast<size_t>(index)].getObjGen();
  return PdfPage(shared_from_this(), og.getObj(), og.getGen());
}

std::vector<PdfPage> PdfDocument::pages() {
  std::lock_guard lock(m_->mutex);
  std::vector<PdfPage> result;
  for (const QPDFObjectHandle& object : m_->qpdf->getAllPages()) {
    result.push_back(PdfPage(shared_from_this(), object.getObjGen().getObj(), object.getObjGen().getGen()));
  }
  return result;
}

std::optional<QString> PdfDocument::infoText(const QByteArray& key) const {
  std::lock_guard lock(m_->mutex);
  try {
    QPDFObjectHandle info = m_->qpdf->getTrailer().getKey("/Info");
    if (!info.isDictionary()) return std::nullopt;
    QPDFObjectHandle value = info.getKey(key.toStdString());
    if (!value.isString()) return std::nullopt;
    return QString::fromStdString(value.getUTF8Value());
  } catch (const std::exception& e) {
    // A damaged information dictionary reads as none, like a missing one.
    logPdf(kLogWarning, __func__, QString::fromUtf8(e.what()));
    return std::nullopt;
  }
}

void PdfDocument::setInfoText(const QByteArray& key, const QString& text) {
  std::lock_guard lock(m_->mutex);
  QPDFObjectHandle trailer = m_->qpdf->getTrailer();
  QPDFObjectHandle info = trailer.getKey("/Info");
  if (!info.isDictionary()) {
    info = m_->qpdf->makeIndirectObject(QPDFObjectHandle::newDictionary());
    trailer.replaceKey("/Info", info);
  }
  info.replaceKey(key.toStdString(), QPDFObjectHandle::newUnicodeString(text.toStdString()));
  m_->structureChanged();
}

PdfPage PdfDocument::insertCopyOfPage(const PdfPage& page, int index) {
  if (!page.document()) return {};
  Members& source = *page.document()->m_;
  // Both documents are locked; std::lock takes the two locks without deadlock.
  std::unique_lock<std::recursive_mutex> ownLock(m_->mutex, std::defer_lock);
  std::unique_lock<std::recursive_mutex> sourceLock(source.mutex, std::defer_lock);
  if (&source == m_.get()) {
    ownLock.lock();
  } else {
    std::lock(ownLock, sourceLock);
  }
  try {
    QPDFObjectHandle original = source.pageObject(page.objectId_, page.generation_);
    if (original.isNull()) return {};
    // A page of this same document is copied by its dictionary: the copy shares content
    // and resources, and has its own rotation and boxes.
    QPDFObjectHandle toInsert =
        &source == m_.get() ? m_->qpdf->makeIndirectObject(original.shallowCopy()) : original;
    return insertObject(toInsert, index);
  } catch (const std::exception& e) {
    logPdf(kLogWarning, __func__, QStringLiteral("Cannot copy page: %1").arg(QString::fromUtf8(e.what())));
    return {};
  }
}

// Callers hold the lock; qpdf copies a page of another document on insertion.
PdfPage PdfDocument::insertObject(QPDFObjectHandle& page, int index) {
  const std::vector<QPDFObjectHandle>& pages = m_->qpdf->getAllPages();
  int count = static_cast<int>(pages.size());
  index = std::clamp(index, 0, count);
  if (index == count) {
    m_->qpdf->addPage(page, false);
  } else {
    m_->qpdf->addPageAt(page, true, pages[static_cast<size_t>(index)]);
  }
  m_->structureChanged();
  QPDFObjGen og = m_->qpdf->getAllPages().at(static_cast<size_t>(index)).getObjGen();
  return PdfPage(shared_from_this(), og.getObj(), og.getGen());
}

PdfPage PdfDocument::insertBlankPage(double width, double height, int index) {
  std::lock_guard lock(m_->mutex);
  QPDFObjectHandle page = QPDFObjectHandle::newDictionary();
  page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
  page.replaceKey("/MediaBox", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(0, 0, width, height)));
  page.replaceKey("/Resources", QPDFObjectHandle::newDictionary());
  page.replaceKey("/Contents", m_->qpdf->newStream(""));
  page = m_->qpdf->makeIndirectObject(page);
  return insertObject(page, index);
}

bool PdfDocument::removePage(int index) {
  std::lock_guard lock(m_->mutex);
  const std::vector<QPDFObjectHandle>& pages = m_->qpdf->getAllPages();
  if (index < 0 || static_cast<size_t>(index) >= pages.size()) return false;
  m_->qpdf->removePage(pages[static_cast<size_t>(index)]);
  m_->structureChanged();
  return true;
}

std::optional<QByteArray> PdfDocument::write(const Overlay& overlay, PdfError* error) {
  std::lock_guard lock(m_->mutex);
  if (!overlay) return m_->writePlain(error);

  // The overlays are put into the pages for the write only; afterwards each page gets its
  // own /Contents and /Resources back, so the document stays as it was.
  struct SavedPage {
    QPDFObjectHandle page;
    QPDFObjectHandle contents;
    QPDFObjectHandle resources;
  };
  std::vector<SavedPage> saved;
  std::optional<QByteArray> result;
  try {
    CanvasResources shared(*m_->qpdf);
    for (const PdfPage& page : pages()) {
      PdfCanvas canvas;
      overlay(page, canvas);
      if (canvas.isEmpty()) continue;
      QPDFObjectHandle object = m_->pageObject(page.objectId_, page.generation_);
      saved.push_back({object, object.getKey("/Contents"), object.getKey("/Resources")});
      addOverlay(*m_->qpdf, object, canvas, shared);
    }
    result = m_->writePlain(error);
  } catch (const std::exception& e) {
    logPdf(kLogWarning, __func__, QStringLiteral("Cannot draw over page: %1").arg(QString::fromUtf8(e.what())));
    setError(error, makeError(PdfError::Kind::WriteFailed, QString::fromUtf8(e.what())));
    result.reset();
  }
  for (SavedPage& page : saved) {
    restoreKey(page.page, "/Contents", page.contents);
    restoreKey(page.page, "/Resources", page.resources);
  }
  return result;
}

}  // namespace qd
