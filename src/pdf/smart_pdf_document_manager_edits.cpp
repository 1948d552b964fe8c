// The single-page edits of the page manager. Three primitives (_insert, _remove, replace)
// change the document and the edit states together on the main thread and register their
// inverse, which registers its own inverse when it runs, so redo needs no code of its own.

#include "foundation/logger.h"
#include "foundation/main_thread.h"
#include "pdf/smart_pdf_document_manager.h"

namespace qd {

// Works on a one-page document that exists only here: insert the copy, write it, read the bytes
// back. Each step can fail on its own and ends with a null result, which leaves the fallback to
// the caller.
std::shared_ptr<SmartPDFPage> bakedPage(const std::shared_ptr<SmartPDFPage>& page) {
  // A copy goes into the document that is written: the given page stays where it is.
  std::shared_ptr<SmartPDFPage> copy = page->clone();
  // clone() answers the page itself when copying fails. Going on would move the caller's own page
  // out of its document.
  if (copy == page) return nullptr;
  SmartPDFDocument single;
  if (!single.insertPage(copy, 0)) return nullptr;
  std::optional<QByteArray> bytes = single.dataRepresentation();
  if (!bytes) return nullptr;
  std::unique_ptr<SmartPDFDocument> readBack = SmartPDFDocument::fromData(*bytes);
  return readBack ? readBack->page(0) : nullptr;  // the page keeps its document alive
}

void SmartPDFDocumentManagerGeneric::_insert(const std::shared_ptr<SmartPDFPage>& page, int64_t index,
                                             SmartPDFPageMeta meta) {
  LumoLogger::log().trace(QStringLiteral("Insert at: %1").arg(index));
  // Capturing by reference works because the call returns only after the main thread has run the
  // block, so the parameters outlive it.
  runOnMainSync([&] {
    int64_t count = pdfDoc_->pageCount();
    // Resolved on the main thread, right before use. With 3 pages, -1 becomes 3 and appends, while
    // 4 and -2 are refused below.
    int64_t position = index == -1 ? count : index;
    if (position < 0 || position > count) {
      LumoLogger::log().trace(QStringLiteral("Tried to insert a page out of index: %1").arg(position));
      return;
    }
    meta.settle();
    // The document goes first because it can refuse. The edit state is added only after it
    // accepted the page, so a refusal leaves both lists as they were.
    if (!page || !pdfDoc_->insertPage(page, static_cast<int>(position))) {
      // A page of this document already, or one that cannot be copied in.
      LumoLogger::log().trace(
          QStringLiteral("Tried to insert a page that cannot be inserted at: %1").arg(position));
      return;
    }
    pagesMeta_.insert(pagesMeta_.begin() + position, std::move(meta));
    // Captures the resolved position, not the index: an appended page was asked for at -1, which
    // _remove would reject.
    registerUndo([position](SmartPDFDocumentManagerGeneric& manager) {
      LumoLogger::log().trace(QStringLiteral("Undo step insert at:%1").arg(position));
      manager._remove(position);
    });
    didChangeDocument();
  });
}

void SmartPDFDocumentManagerGeneric::_remove(int64_t index) {
  LumoLogger::log().trace(QStringLiteral("Remove at: %1").arg(index));
  runOnMainSync([&] {
    if (index < 0 || index >= pdfDoc_->pageCount()) {
      LumoLogger::log().trace(QStringLiteral("Tried to remove a page out of index: %1").arg(index));
      return;
    }
    auto position = static_cast<size_t>(index);
    // A page without an entry in the list gets a default edit state, so the undo step still has
    // one to insert.
    SmartPDFPageMeta kept = position < pagesMeta_.size() ? pagesMeta_[position] : SmartPDFPageMeta();
    if (position < pagesMeta_.size()) pagesMeta_.erase(pagesMeta_.begin() + index);
    std::shared_ptr<SmartPDFPage> removed = pdfDoc_->removePage(static_cast<int>(index));
    // The step shares ownership of the removed page, so undoing puts back the same object with the
    // edit state it had.
    registerUndo([removed, kept, index](SmartPDFDocumentManagerGeneric& manager) {
      LumoLogger::log().trace(QStringLiteral("Undo step remove at:%1").arg(index));
      manager._insert(removed, index, kept);
    });
    didChangeDocument();
  });
}

void SmartPDFDocumentManagerGeneric::replace(int64_t index, const std::shared_ptr<SmartPDFPage>& page,
                                             SmartPDFPageMeta meta, bool force) {
  LumoLogger::log().trace(QStringLiteral("Replace at:%1").arg(index));
  std::shared_ptr<SmartPDFPage> old = this->page(index);
  // A negative index or kNotFound already gave no page, so the cast only sees valid positions.
  if (!old || !page || static_cast<size_t>(index) >= pagesMeta_.size()) return;
  if (old == page) {
    LumoLogger::log().trace(
        QStringLiteral("Replacing pages only allowed with different page object, not equal ones!"));
    return;
  }
  // On the calling thread: during an import the baking runs on the operation's thread.
  std::shared_ptr<SmartPDFPage> chosen = page;
  // A failed baking does not stop the replacement: the page goes in as given, its text layer still
  // separate.
  if (force) {
    if (std::shared_ptr<SmartPDFPage> baked = bakedPage(page)) chosen = std::move(baked);
  }
  runOnMainSync([&] {
    // The comparison above covers only the page at this position; this one finds a page standing
    // elsewhere in the document. A baked page is a new object and passes.
    if (pdfDoc_->indexOf(chosen.get()) >= 0) {
      LumoLogger::log().trace(QStringLiteral("Replacing pages only with a page that is not in the document"));
      return;
    }
    auto position = static_cast<int>(index);
    SmartPDFPageMeta oldMeta = pagesMeta_[static_cast<size_t>(index)];
    // Removing first keeps the position valid for the insertion: for the last of 3 pages, position
    // 2 equals the count of 2 that remains, so the new page lands at the end.
    pdfDoc_->removePage(position);
    if (!pdfDoc_->insertPage(chosen, position)) {
      LumoLogger::log().warn(QStringLiteral("Cannot put the new page in place; the page stays as it was"));
      // The edit states are still untouched here, so putting the old page back is enough to
      // restore the match.
      pdfDoc_->insertPage(old, position);
      return;
    }
    pagesMeta_[static_cast<size_t>(index)] = std::move(meta);  // as given, not settled
    // Passes force on, so undoing a forced replacement bakes the old page too and normally puts in
    // a baked copy, not the old object.
    registerUndo([index, old, oldMeta, force](SmartPDFDocumentManagerGeneric& manager) {
      LumoLogger::log().trace(QStringLiteral("Undo step replace at:%1").arg(index));
      manager.replace(index, old, oldMeta, force);
    });
    didChangeDocument();
  });
}

QString SmartPDFDocumentManagerGeneric::insert(const std::shared_ptr<SmartPDFPage>& page, int64_t index,
                                               SmartPDFPageMeta meta) {
  // Read before the edit state is moved away below.
  QString id = meta.id;
  // Records what makePage starts from later; an original image already in the edit state takes
  // precedence.
  if (!meta.originalImage) meta.originalPage = page;
  _insert(page, index, std::move(meta));
  return id;
}

QString SmartPDFDocumentManagerGeneric::append(const std::shared_ptr<SmartPDFPage>& page) {
  return insert(page, -1, SmartPDFPageMeta());
}

QString SmartPDFDocumentManagerGeneric::insert(const SmartImage& image, int64_t index,
                                               SmartPDFPageMeta meta) {
  QString id = meta.id;
  if (std::shared_ptr<SmartPDFPage> page = SmartPDFPage::fromImage(image)) {
    // An original that came with the edit state is kept, so later rotations start from that one
    // and not from the image shown now.
    if (!meta.originalImage) meta.originalImage = image;
    _insert(page, index, std::move(meta));
  }
  return id;
}

QString SmartPDFDocumentManagerGeneric::append(const SmartImage& image, SmartPDFPageMeta meta) {
  return insert(image, -1, std::move(meta));
}

void SmartPDFDocumentManagerGeneric::remove(int64_t index) { _remove(index); }

void SmartPDFDocumentManagerGeneric::remove(const std::shared_ptr<SmartPDFPage>& page) {
  int found = pdfDoc_->indexOf(page.get());
  // kNotFound lies past every page, so _remove logs it and changes nothing.
  _remove(found < 0 ? kNotFound : found);
}

void SmartPDFDocumentManagerGeneric::rotate(int64_t index, bool counterclockwise) {
  std::optional<SmartPDFPageMeta> turned = meta(index);
  if (!turned) return;
  // Changes a copy; the list takes the new angle only if the replacement succeeds. Four clockwise
  // turns from 0 give 360.
  turned->rotation += counterclockwise ? -90 : 90;
  update(*turned, true);
}

void SmartPDFDocumentManagerGeneric::update(const SmartPDFPageMeta& meta, bool force) {
  std::shared_ptr<SmartPDFPage> produced = makePage(meta);
  if (!produced) return;
  // An unknown id gives kNotFound, for which replace finds no page and returns. The edit state
  // keeps its id, so the next update finds the page again.
  replace(index(meta.id), produced, meta, force);
}

}  // namespace qd
