// What the page manager's tests share: the pages' words, notification counters and a
// manager of three text pages with an undo manager.

#ifndef QUILLDESK_TESTS_PDF_PAGE_MANAGER_SUPPORT_H_
#define QUILLDESK_TESTS_PDF_PAGE_MANAGER_SUPPORT_H_

#include <gtest/gtest.h>

#include "pdf/page_words.h"
#include "pdf/smart_pdf_document_manager.h"
#include "platform/kit/notification_center.h"
#include "platform/store/undo_manager.h"
#include "test_pdfs.h"

namespace qd::test {

// The words are read from the PDF page itself and joined by single blanks. A page without a list
// of items gives an empty string.
inline QString wordsOf(const std::shared_ptr<SmartPDFPage>& page) {
  SmartFoundPage found = smartFoundPage(page->pdfPage());
  QStringList words;
  if (found.items) {
    for (const SmartFoundItem& item : *found.items) words << *item.text;
  }
  return words.join(' ');
}

// Takes the pages from the document, not from the meta records, so it shows the order the PDF
// really has.
inline QStringList pageTexts(SmartPDFDocumentManagerGeneric& manager) {
  QStringList texts;
  for (const std::shared_ptr<SmartPDFPage>& page : manager.pdfDoc()->pages()) texts << wordsOf(page);
  return texts;
}

// The written bytes pass qpdf's own check; answers them.
inline QByteArray checkedBytes(SmartPDFDocumentManagerGeneric& manager) {
  std::optional<QByteArray> bytes = manager.dataRepresentation();
  EXPECT_TRUE(bytes);
  if (!bytes) return {};
  // Starts at a failing value, so a run that never reports an exit code does not count as passed.
  int exitCode = -1;
  QByteArray report = test::runOnPdf(*bytes, "qpdf", {"--check", "{}"}, &exitCode);
  EXPECT_EQ(exitCode, 0) << report.toStdString();
  return *bytes;
}

inline void expectInvariant(const SmartPDFDocumentManagerGeneric& manager) {
  EXPECT_EQ(manager.pagesMeta().size(), static_cast<size_t>(manager.pdfDoc()->pageCount()));
}

// The observer captures this, so a Counter must stay where it was built: a copy would not be
// counted, and its destructor would remove the original's observer. The destructor ends the
// observation before count and sender go away.
struct Counter {
  explicit Counter(const QString& name) {
    id = NotificationCenter::defaultCenter().addObserver(name, nullptr, [this](const Notification& n) {
      ++count;
      sender = n.sender;
    });
  }
  ~Counter() { NotificationCenter::defaultCenter().removeObserver(id); }
  NotificationCenter::ObserverId id;
  int count = 0;
  const void* sender = nullptr;
};

class PageManager : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pages are loaded before the undo manager is attached, so loading cannot leave a step in
    // it.
    ASSERT_TRUE(manager.load(test::textPdf({{"one"}, {"two"}, {"three"}})));
    manager.undoManager = undo;
  }
  SmartPDFDocumentManagerGeneric manager;
  std::shared_ptr<UndoManager> undo = std::make_shared<UndoManager>();
};

}  // namespace qd::test

#endif  // QUILLDESK_TESTS_PDF_PAGE_MANAGER_SUPPORT_H_
