// SmartPDFDocumentManagerGeneric: one editable PDF document with a parallel list of page
// edit states (pagesMeta), entry i describing page i. Its edits (insert, remove, replace,
// rotate) change both together and register their inverse on the undo manager; each ends
// by marking the byte size stale and, unless silenced, telling the delegate and posting
// "SmartPDFDocumentContentChanged". "SmartPDFDocumentBytesChanged" follows a new measured
// size. Both notifications carry the managed document as sender, on the main thread.
//
// Threads: the page list, the notifications and the undo registrations change on the main
// thread; an edit called on another thread waits there (runOnMainSync). Loading, writing
// and producing pages run on the calling thread. No locks: one thread at a time uses a
// manager, plus the main thread through that hop.

#ifndef QUILLDESK_PDF_SMART_PDF_DOCUMENT_MANAGER_H_
#define QUILLDESK_PDF_SMART_PDF_DOCUMENT_MANAGER_H_

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "pdf/found_content.h"
#include "pdf/smart_image.h"
#include "pdf/smart_pdf_document.h"
#include "pdf/smart_pdf_page.h"
#include "pdf/smart_pdf_page_meta.h"
#include "platform/kit/value.h"

namespace qd {

class UndoManager;

class SmartPDFDocumentManagerDelegate {
 public:
  virtual ~SmartPDFDocumentManagerDelegate() = default;
  // On the main thread, right before each content-changed notification.
  virtual void documentDidChange() = 0;
  // For every page produced from an edit state, before it is handed back; on the thread
  // that produced it.
  virtual void didMakePage(const std::shared_ptr<SmartPDFPage>& page) = 0;
};

class SmartPDFDocumentManagerGeneric {
 public:
  static inline const QString kContentChanged = QStringLiteral("SmartPDFDocumentContentChanged");
  static inline const QString kBytesChanged = QStringLiteral("SmartPDFDocumentBytesChanged");
  // What index(ofMetaId:) answers for an id that no edit state has.
  static constexpr int64_t kNotFound = std::numeric_limits<int64_t>::max();

  SmartPDFDocumentManagerGeneric();
  // A manager with the PDF file loaded when it can be read.
  explicit SmartPDFDocumentManagerGeneric(const QString& path);
  ~SmartPDFDocumentManagerGeneric();
  SmartPDFDocumentManagerGeneric(const SmartPDFDocumentManagerGeneric&) = delete;
  SmartPDFDocumentManagerGeneric& operator=(const SmartPDFDocumentManagerGeneric&) = delete;

  // Held weakly: the delegate may go away at any time.
  std::weak_ptr<SmartPDFDocumentManagerDelegate> delegate;
  // While greater than 0, content changes are not notified (a nesting counter).
  int silent = 0;
  // Receives the inverse of every edit; none makes edits not undoable.
  std::shared_ptr<UndoManager> undoManager;
  // Written as producer and creator of the PDF bytes.
  QString pdfProducer;

  const std::shared_ptr<SmartPDFDocument>& pdfDoc() const { return pdfDoc_; }
  // Replaces the document as it is; the page list stays as it was.
  void setPdfDoc(std::shared_ptr<SmartPDFDocument> document) { pdfDoc_ = std::move(document); }
  const std::vector<SmartPDFPageMeta>& pagesMeta() const { return pagesMeta_; }
  const QString& id() const { return id_; }

  int64_t originalBytes() const { return originalBytes_; }
  void setOriginalBytes(int64_t bytes) { originalBytes_ = bytes; }
  int64_t documentBytes() const { return documentBytes_; }
  bool needsUpdateDocumentBytes() const { return needsUpdateDocumentBytes_; }

  // Makes the document the managed one with one settled edit state per page; clears the
  // undo history. Neither notifies nor measures.
  void resetPagesMeta(std::shared_ptr<SmartPDFDocument> document);
  // False, changing nothing, for bytes that are no PDF (and a file that cannot be read,
  // which is logged). Otherwise the document is managed and its size stored.
  bool load(const QByteArray& data);
  bool load(const QString& path);
  // Swaps in the document of the bytes, undoably (the undo swaps the previous bytes back);
  // the page list stays. Nothing for bytes that are no PDF.
  void reload(const QByteArray& data);
  // Returns once the main thread has run everything handed to it before.
  void wait();

  // The PDF bytes, every page with its text layer; none when they cannot be written.
  // PDF/A cannot be written with the PDF engine: asked for, it is logged and plain PDF is
  // written, never claiming conformance.
  std::optional<QByteArray> dataRepresentation(bool pdfA = false);
  void setDocumentBytes(int64_t bytes);
  void updateDocumentBytesIfNeeded();
  void didChangeDocument();

  // None out of range.
  std::shared_ptr<SmartPDFPage> page(int64_t index) const;
  std::optional<SmartPDFPageMeta> meta(int64_t index) const;
  std::optional<SmartPDFPageMeta> meta(const QString& metaId) const;
  int64_t index(const QString& metaId) const;
  // One page record per edit state: its found words, else an empty record.
  SmartFoundDocument foundDocument() const;
  // For diagnostics: "count" and one entry per page in "pages".
  ValueObject info() const;

  // Page edits. Insertion positions run from 0 to the page count, -1 appending; positions
  // of pages from 0 to the page count minus 1. Out of range changes nothing.
  void _insert(const std::shared_ptr<SmartPDFPage>& page, int64_t index, SmartPDFPageMeta meta);
  void _remove(int64_t index);
  // Refused (no change, no undo step) for a position out of range and for the page object
  // that is there already. With force the page is baked first: written with its text layer
  // and read back, so the layer becomes page content.
  void replace(int64_t index, const std::shared_ptr<SmartPDFPage>& page, SmartPDFPageMeta meta, bool force);
  // Each answers the edit state's id, also when the insertion was refused.
  QString insert(const std::shared_ptr<SmartPDFPage>& page, int64_t index, SmartPDFPageMeta meta);
  QString append(const std::shared_ptr<SmartPDFPage>& page);
  QString insert(const SmartImage& image, int64_t index, SmartPDFPageMeta meta);
  QString append(const SmartImage& image, SmartPDFPageMeta meta);
  void remove(int64_t index);
  void remove(const std::shared_ptr<SmartPDFPage>& page);
  // A quarter turn: the edit state's rotation changes by -90 or +90 (never wrapped) and the
  // page is produced again from its original.
  void rotate(int64_t index, bool counterclockwise);
  // Produces the page of the edit state and puts it in place of the page whose edit state
  // has the same id; nothing when no page results or the id is unknown.
  void update(const SmartPDFPageMeta& meta, bool force);

  // The pages of another document, inserted at the position (-1 appends) as one undo step
  // with one content-changed notification; answers the new edit states' ids in source page
  // order. A source whose userInfo holds "sidecar" (whatever its value) gives pages made
  // from the last image embedded in each of its pages instead, scanned at 300 dpi; a page
  // without such an image, or whose image gives no page, is inserted as it is. A position
  // out of range prints a line on standard output, changes nothing and answers no ids. The
  // source's pages move into this document.
  std::vector<QString> insert(SmartPDFDocument& document, int64_t index);
  std::vector<QString> append(SmartPDFDocument& document);
  // Moves the pages at the positions, in the given order, to the destination, counted
  // before the move: they land at the destination minus the moved positions below it. One
  // undo step, one notification (also for no positions); a position given twice counts once.
  void movePages(const std::vector<int64_t>& positions, int64_t destination);

  // The page of an edit state, made afresh from its original image or page; none without
  // either, or when no page can be made from the image.
  std::shared_ptr<SmartPDFPage> makePage(const SmartPDFPageMeta& meta);

 private:
  // Registers an undo step that runs the action while this manager exists.
  void registerUndo(std::function<void(SmartPDFDocumentManagerGeneric&)> action);
  void notifyDelegateOfPage(const std::shared_ptr<SmartPDFPage>& page);
  // Runs the edits as one undo group without notifying, then notifies once.
  void silentGroup(const std::function<void()>& edits);
  // The page and edit state of a sidecar page rebuilt from its last embedded image; none
  // when the page has no image that gives a page, or cannot be walked.
  std::optional<std::pair<std::shared_ptr<SmartPDFPage>, SmartPDFPageMeta>> sidecarPage(const SmartPDFPage& page);

  std::shared_ptr<SmartPDFDocument> pdfDoc_;
  std::vector<SmartPDFPageMeta> pagesMeta_;
  int64_t originalBytes_ = 0;
  int64_t documentBytes_ = 0;
  bool needsUpdateDocumentBytes_ = false;
  QString id_;
  // Undo steps hold it weakly: a step that outlives its manager does nothing.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The page written with its text layer and read back; none when any step fails.
std::shared_ptr<SmartPDFPage> bakedPage(const std::shared_ptr<SmartPDFPage>& page);

}  // namespace qd

#endif  // QUILLDESK_PDF_SMART_PDF_DOCUMENT_MANAGER_H_
