/*
 * Checks how the document manager keeps its pages, its list of edit states and its byte sizes in
 * step while pages are loaded, inserted, removed, replaced, turned and written. An edit changes
 * the document and pagesMeta() together and leaves a step on the undo stack, so many cases run an
 * edit, undo it, redo it and compare page texts and ids after each move. The fixture cases start
 * from a loaded document whose three pages read one, two and three, with an undo manager attached;
 * the plain cases build their own manager. Refused calls are recognised by a captured log line and
 * an unchanged document.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <qpdf/QPDF.hh>

#include "pdf/page_words.h"
#include "pdf/smart_pdf_document_manager.h"
#include "platform/kit/notification_center.h"
#include "platform/store/undo_manager.h"
#include "page_manager_support.h"
#include "test_pdfs.h"

namespace qd {
namespace {

using namespace qd::test;

TEST(PageManagerState, NewManagerIsEmpty) {
  SmartPDFDocumentManagerGeneric a, b;
  EXPECT_TRUE(a.pagesMeta().empty());
  EXPECT_EQ(a.pdfDoc()->pageCount(), 0);
  EXPECT_EQ(a.originalBytes(), 0);
  EXPECT_EQ(a.documentBytes(), 0);
  EXPECT_FALSE(a.needsUpdateDocumentBytes());
  EXPECT_FALSE(a.pdfProducer.isEmpty());
  // Thirty-six characters of uppercase hex digits and dashes, the length of a UUID written without
  // braces.
  EXPECT_TRUE(QRegularExpression("^[0-9A-F-]{36}$").match(a.id()).hasMatch());
  EXPECT_NE(a.id(), b.id());
}

TEST(PageManagerState, LoadingSetsPagesAndSizesAndRefusesNonPdf) {
  SmartPDFDocumentManagerGeneric manager;
  QByteArray pdf = test::textPdf({{"one"}, {"   "}});
  // The counter has to exist before the load, because it counts what is posted during its
  // lifetime.
  Counter bytesChanged(SmartPDFDocumentManagerGeneric::kBytesChanged);
  ASSERT_TRUE(manager.load(pdf));
  EXPECT_EQ(bytesChanged.count, 1);
  // The document object is the sender, not the manager, so an observer that filters by sender has
  // to pass pdfDoc().
  EXPECT_EQ(bytesChanged.sender, manager.pdfDoc().get());
  EXPECT_EQ(manager.originalBytes(), pdf.size());
  EXPECT_EQ(manager.documentBytes(), pdf.size());
  ASSERT_EQ(manager.pagesMeta().size(), 2u);
  EXPECT_NE(manager.pagesMeta()[0].id, manager.pagesMeta()[1].id);
  EXPECT_FALSE(manager.pagesMeta()[0].fresh);
  EXPECT_TRUE(manager.pagesMeta()[0].originalPageHasText);
  EXPECT_FALSE(manager.pagesMeta()[1].originalPageHasText);  // only spaces
  EXPECT_EQ(manager.pagesMeta()[0].originalPage, manager.page(0));

  ASSERT_TRUE(manager.load(pdf));  // the same size again: no notification
  EXPECT_EQ(bytesChanged.count, 1);

  // A refused load must leave the old state whole. Holding the old pointer lets the test tell the
  // same document object from an equal one loaded anew.
  std::shared_ptr<SmartPDFDocument> before = manager.pdfDoc();
  EXPECT_FALSE(manager.load(QByteArray("no pdf at all")));
  EXPECT_EQ(manager.pdfDoc(), before);
  EXPECT_EQ(manager.pagesMeta().size(), 2u);
  EXPECT_EQ(manager.documentBytes(), pdf.size());

  test::LogCapture log;
  // A QString is taken as a path to read, while the QByteArray above is taken as the PDF itself,
  // so the argument type decides which kind of load runs.
  EXPECT_FALSE(manager.load(QStringLiteral("/nonexistent/file.pdf")));
  EXPECT_TRUE(log.contains(kLogWarning, "Error loading document from "));
}

// The removal leaves a step that belongs to the three-page document. After the load there is one
// page, so that step has nothing left to apply to and the history has to be empty.
TEST_F(PageManager, LoadingAgainClearsTheUndoHistory) {
  manager.remove(0);
  EXPECT_TRUE(undo->canUndo());
  ASSERT_TRUE(manager.load(test::textPdf({{"a"}})));
  EXPECT_FALSE(undo->canUndo());
  EXPECT_EQ(manager.pagesMeta().size(), 1u);
}

TEST_F(PageManager, ChangesNotifyUnlessSilenced) {
  // The delegate and the observer below append to the same string, so its text shows who was told
  // first as well as who was told.
  struct Delegate : SmartPDFDocumentManagerDelegate {
    void documentDidChange() override { order += "delegate "; }
    void didMakePage(const std::shared_ptr<SmartPDFPage>&) override { ++pagesMade; }
    QString order;
    int pagesMade = 0;
  };
  auto delegate = std::make_shared<Delegate>();
  manager.delegate = delegate;
  int id = static_cast<int>(NotificationCenter::defaultCenter().addObserver(
      SmartPDFDocumentManagerGeneric::kContentChanged, manager.pdfDoc().get(),
      [&](const Notification&) { delegate->order += "posted "; }));

  // Silence suppresses the delegate call and the notification, but not the bookkeeping: the byte
  // size is still marked as out of date.
  manager.silent = 1;
  test::LogCapture log;
  manager.didChangeDocument();
  EXPECT_TRUE(log.contains(kLogTrace, "Did change document (silently)"));
  EXPECT_TRUE(manager.needsUpdateDocumentBytes());
  EXPECT_EQ(delegate->order, "");

  manager.silent = 0;
  manager.didChangeDocument();
  EXPECT_EQ(delegate->order, "delegate posted ");
  // The observer captures the local delegate variable by reference, so it has to be removed before
  // this function returns.
  NotificationCenter::defaultCenter().removeObserver(static_cast<NotificationCenter::ObserverId>(id));

  // Turning a page builds a new page from its edit state, which is why the delegate hears of one
  // page made.
  manager.rotate(0, false);
  EXPECT_EQ(delegate->pagesMade, 1);

  manager.setDocumentBytes(manager.documentBytes());  // unchanged: clears the flag only
  EXPECT_FALSE(manager.needsUpdateDocumentBytes());
  // Marks the size as out of date again, before the counter exists, so the counter sees just what
  // the update posts.
  manager.didChangeDocument();
  Counter bytesChanged(SmartPDFDocumentManagerGeneric::kBytesChanged);
  manager.updateDocumentBytesIfNeeded();
  EXPECT_FALSE(manager.needsUpdateDocumentBytes());
  // The update takes the size of the document as it would be written now. It differs from the
  // loaded size, hence the single notification; an equal size would post none, as with loading the
  // same PDF twice.
  EXPECT_EQ(manager.documentBytes(), manager.dataRepresentation()->size());
  EXPECT_EQ(bytesChanged.count, 1);
}

TEST_F(PageManager, InsertUndoRedo) {
  std::unique_ptr<SmartPDFDocument> other = SmartPDFDocument::fromData(test::textPdf({{"new"}}));
  std::shared_ptr<SmartPDFPage> page = other->page(0);
  // The returned id is the lasting handle to the page: an index shifts with other edits, while the
  // id is the same again after undo and redo.
  QString id = manager.insert(page, 1, SmartPDFPageMeta());
  EXPECT_EQ(pageTexts(manager), QStringList({"one", "new", "two", "three"}));
  // The given page object itself goes into the document, not a copy, so the pointers are equal.
  EXPECT_EQ(manager.page(1), page);
  EXPECT_EQ(manager.index(id), 1);
  // The edit state was passed in new and empty. Inserting settles it: it takes the page as its
  // original, notes that the page has text and is no longer fresh.
  EXPECT_FALSE(manager.pagesMeta()[1].fresh);
  EXPECT_TRUE(manager.pagesMeta()[1].originalPageHasText);
  EXPECT_EQ(manager.pagesMeta()[1].originalPage, page);
  expectInvariant(manager);

  undo->undo();
  EXPECT_EQ(pageTexts(manager), QStringList({"one", "two", "three"}));
  expectInvariant(manager);
  undo->redo();
  EXPECT_EQ(pageTexts(manager), QStringList({"one", "new", "two", "three"}));
  EXPECT_EQ(manager.page(1), page);
  EXPECT_EQ(manager.index(id), 1);
  checkedBytes(manager);
}

TEST_F(PageManager, InsertPositions) {
  struct Case {
    // Position to insert at; -1 stands for the end.
    int64_t index;
    int pagesAfter;
    const char* log;
  };
  // With three pages, 0 to 3 are valid positions and 3 means behind the last page, as does -1. The
  // first values outside on either side, 4 and -2, are refused with a log line.
  const Case table[] = {{-1, 4, nullptr},
                        {3, 4, nullptr},
                        {0, 4, nullptr},
                        {4, 3, "Tried to insert a page out of index: 4"},
                        {-2, 3, "Tried to insert a page out of index: -2"}};
  for (const Case& c : table) {
    // Loading anew in each round gives every case the same three pages, whatever the round before
    // inserted.
    ASSERT_TRUE(manager.load(test::textPdf({{"one"}, {"two"}, {"three"}})));
    test::LogCapture log;
    manager.insert(SmartPDFPage::create(), c.index, SmartPDFPageMeta());
    EXPECT_EQ(manager.pdfDoc()->pageCount(), c.pagesAfter) << c.index;
    expectInvariant(manager);
    if (c.log) EXPECT_TRUE(log.contains(kLogTrace, c.log)) << c.index;
    if (c.pagesAfter == 4) {
      // For -1 the new page has to be at 3, the last of four; otherwise it is at the index asked
      // for. The inserted page is blank, so empty text there tells it from its neighbours.
      int64_t at = c.index == -1 ? 3 : c.index;
      EXPECT_EQ(wordsOf(manager.page(at)), "") << c.index;
    }
  }
  // A page already in the document is not inserted a second time.
  manager.insert(manager.page(0), 1, SmartPDFPageMeta());
  // The last round refused its insert and left three pages, so a count of three here shows that
  // nothing was added.
  expectInvariant(manager);
  EXPECT_EQ(manager.pdfDoc()->pageCount(), 3);
}

TEST_F(PageManager, RemoveAndUndoRestoresTheSamePage) {
  // Both are taken before the removal, so that undo can be checked to bring back this very object
  // and an equal edit state, not a page rebuilt to look alike.
  std::shared_ptr<SmartPDFPage> second = manager.page(1);
  SmartPDFPageMeta meta = manager.pagesMeta()[1];
  manager.remove(1);
  EXPECT_EQ(pageTexts(manager), QStringList({"one", "three"}));
  EXPECT_EQ(wordsOf(second), "two");  // still a usable page outside the document
  undo->undo();
  EXPECT_EQ(manager.page(1), second);
  EXPECT_EQ(manager.pagesMeta()[1], meta);
  EXPECT_EQ(pageTexts(manager), QStringList({"one", "two", "three"}));
  undo->redo();
  EXPECT_EQ(pageTexts(manager), QStringList({"one", "three"}));

  // Removal by page object looks the page up first. The redo left one and three, so this takes out
  // one.
  manager.remove(manager.page(0));
  EXPECT_EQ(pageTexts(manager), QStringList({"three"}));
  // One page is left, so 1 is the first index past the end. A page that is not in the document,
  // tried below, ends in the same message.
  for (int64_t outside : {int64_t{1}, int64_t{-1}}) {
    test::LogCapture log;
    manager.remove(outside);
    EXPECT_TRUE(log.contains(kLogTrace, "Tried to remove a page out of index: ")) << outside;
  }
  test::LogCapture log;
  manager.remove(SmartPDFPage::create());
  EXPECT_TRUE(log.contains(kLogTrace, "Tried to remove a page out of index: "));
  expectInvariant(manager);
  checkedBytes(manager);
}

TEST_F(PageManager, ReplacingAPageByItselfIsRefused) {
  // The refused calls are compared with this count, because a step that does nothing would still
  // cost the user an undo.
  size_t steps = undo->undoCount();
  test::LogCapture log;
  manager.replace(0, manager.page(0), manager.pagesMeta()[0], false);
  EXPECT_TRUE(
      log.contains(kLogTrace, "Replacing pages only allowed with different page object, not equal ones!"));
  EXPECT_EQ(undo->undoCount(), steps);
  EXPECT_EQ(pageTexts(manager), QStringList({"one", "two", "three"}));
  manager.replace(3, SmartPDFPage::create(), SmartPDFPageMeta(), false);  // out of range
  EXPECT_EQ(undo->undoCount(), steps);
}

TEST_F(PageManager, ReplaceWithAndWithoutForce) {
  std::unique_ptr<SmartPDFDocument> other = SmartPDFDocument::fromData(test::textPdf({{"fresh"}}));
  std::shared_ptr<SmartPDFPage> given = other->page(0);
  // Gives the page a word layer of its own, so that the forced replacement has something to draw
  // into the content.
  SmartFoundPage words;
  words.size = SmartFoundSize::fromSize({test::kA4Width, test::kA4Height});
  words.items = {
      SmartFoundItem::make("layer", SmartFoundBox::fromRect({100, 100, 60, 14}, false, std::nullopt))};
  given->setFoundPage(words);
  SmartPDFPageMeta meta;
  std::shared_ptr<SmartPDFPage> old = manager.page(0);

  // With force the manager builds a new page out of the given one instead of taking it over, so
  // the object differs. The text is compared by its start because the word of the layer may follow
  // the page's own.
  manager.replace(0, given, meta, true);
  EXPECT_NE(manager.page(0), given);
  EXPECT_FALSE(manager.page(0)->foundPage());  // whatever the layer draws is page content now
  EXPECT_TRUE(wordsOf(manager.page(0)).startsWith("fresh"));
  EXPECT_EQ(manager.pagesMeta()[0], meta);  // stored as given, not settled
  EXPECT_TRUE(manager.pagesMeta()[0].fresh);
  checkedBytes(manager);

  undo->undo();
  EXPECT_EQ(wordsOf(manager.page(0)), "one");
  // Undo restores the edit state along with the page, so the id of the replacement must be gone.
  EXPECT_NE(manager.pagesMeta()[0].id, meta.id);
  undo->redo();
  EXPECT_TRUE(wordsOf(manager.page(0)).startsWith("fresh"));

  std::unique_ptr<SmartPDFDocument> third = SmartPDFDocument::fromData(test::textPdf({{"plain"}}));
  // Without force the given page object is put in as it is.
  manager.replace(1, third->page(0), SmartPDFPageMeta(), false);
  EXPECT_EQ(manager.page(1), third->page(0));
  undo->undo();
  EXPECT_EQ(wordsOf(manager.page(1)), "two");
  expectInvariant(manager);
  (void)old;
}

// The edit state keeps a signed sum of the turns, while the page holds the same angle between 0
// and 359: -90 - 90 = -180 is 180 on the page, and after one undo -90 is 270.
TEST_F(PageManager, TwoCounterclockwiseTurnsGiveMinusHalfATurn) {
  manager.rotate(1, true);
  manager.rotate(1, true);
  EXPECT_EQ(manager.pagesMeta()[1].rotation, -180);
  EXPECT_EQ(manager.page(1)->pdfPage().rotation(), 180);
  EXPECT_EQ(wordsOf(manager.page(1)), "two");
  QByteArray bytes = checkedBytes(manager);
  QPDF qpdf;
  // QPDF reads from this buffer without copying it, so bytes has to outlive qpdf.
  qpdf.processMemoryFile("written", bytes.constData(), static_cast<size_t>(bytes.size()));
  std::vector<QPDFObjectHandle> pages = qpdf.getAllPages();
  EXPECT_EQ(pages.at(1).getKey("/Rotate").getIntValue(), 180);
  // An unturned page may lack the key or carry 0; both are accepted.
  EXPECT_FALSE(pages.at(0).getKey("/Rotate").isInteger() && pages.at(0).getKey("/Rotate").getIntValue() != 0);

  undo->undo();
  EXPECT_EQ(manager.pagesMeta()[1].rotation, -90);
  EXPECT_EQ(manager.page(1)->pdfPage().rotation(), 270);
  manager.rotate(5, true);  // out of range: nothing
  expectInvariant(manager);
}

TEST_F(PageManager, ImagePagesAreInsertedAndTurned) {
  QImage pixels(400, 300, QImage::Format_RGB32);
  pixels.fill(QColor(200, 40, 40));
  // 400 pixels across 200 points is two pixels per point. The page takes its size from the points,
  // so the media box is 200 by 150, not 400 by 300.
  SmartImage image(pixels, QSizeF(200, 150));  // 144 dpi
  QString id = manager.append(image, SmartPDFPageMeta());
  ASSERT_EQ(manager.pdfDoc()->pageCount(), 4);
  EXPECT_EQ(manager.index(id), 3);
  EXPECT_EQ(manager.page(3)->pdfPage().mediaBox().size(), QSizeF(200, 150));
  ASSERT_TRUE(manager.pagesMeta()[3].originalImage);
  EXPECT_EQ(manager.pagesMeta()[3].originalImage->bitmap(), pixels);

  manager.rotate(3, true);
  manager.rotate(3, true);
  EXPECT_EQ(manager.pagesMeta()[3].rotation, -180);
  EXPECT_EQ(manager.page(3)->pdfPage().rotation(), 180);
  // A small rendering is enough: the picture is one flat colour, read at the centre (20, 15) of 40
  // by 30. The tolerance of 2 allows for rounding in compression and drawing.
  QImage rendered = manager.page(3)->pdfPage().render(40, 30);
  QColor shown = rendered.pixelColor(20, 15);
  EXPECT_NEAR(shown.red(), 200, 2);
  EXPECT_NEAR(shown.green(), 40, 2);
  QByteArray bytes = checkedBytes(manager);
  // Two turns have rebuilt the page twice, and the written file must still hold the picture once.
  EXPECT_EQ(test::runOnPdf(bytes, "pdfimages", {"-list", "{}"}).count("\n"), 3);  // header lines + 1 image

  // An edit state that has its own original image keeps it.
  SmartPDFPageMeta withImage;
  QImage other(10, 10, QImage::Format_RGB32);
  other.fill(Qt::blue);
  withImage.originalImage = SmartImage(other);
  manager.insert(image, 0, withImage);
  EXPECT_EQ(manager.pagesMeta()[0].originalImage->bitmap(), other);
  // An image without pixels makes no page, and the id comes back all the same.
  SmartPDFPageMeta unused;
  EXPECT_EQ(manager.append(SmartImage(), unused), unused.id);
  // Three loaded pages, one appended image and one inserted image make five; the image without
  // pixels added none.
  EXPECT_EQ(manager.pdfDoc()->pageCount(), 5);
  expectInvariant(manager);
}

TEST_F(PageManager, UpdateWithAnUnknownIdChangesNothing) {
  SmartPDFPageMeta stranger = manager.pagesMeta()[0];
  // A default edit state comes with a new id, which no page of the document has. The rotation of
  // 90 would show on the page if the update went through.
  stranger.id = SmartPDFPageMeta().id;
  stranger.rotation = 90;
  size_t steps = undo->undoCount();
  manager.update(stranger, true);
  EXPECT_EQ(undo->undoCount(), steps);
  EXPECT_EQ(manager.page(0)->pdfPage().rotation(), 0);
}

// The undo manager is optional. Each kind of edit has to do its work when there is nowhere to
// register a step.
TEST_F(PageManager, EditsWorkWithoutUndoManager) {
  manager.undoManager.reset();
  manager.remove(0);
  manager.rotate(0, false);
  manager.append(SmartPDFPage::create());
  EXPECT_EQ(pageTexts(manager), QStringList({"two", "three", ""}));
  // The second argument false turns clockwise: 0 + 90 = 90.
  EXPECT_EQ(manager.page(0)->pdfPage().rotation(), 90);
  expectInvariant(manager);
}

TEST_F(PageManager, UndoStepsOutlivingTheirManagerDoNothing) {
  auto shortLived = std::make_unique<SmartPDFDocumentManagerGeneric>();
  ASSERT_TRUE(shortLived->load(test::textPdf({{"a"}, {"b"}})));
  // Attached after the load, since loading clears the history of an attached undo manager. The
  // stack belongs to the fixture and so outlives this manager, together with the removal step.
  shortLived->undoManager = undo;
  shortLived->remove(0);
  shortLived.reset();
  undo->undo();  // must not touch the manager that is gone
  SUCCEED();
}

TEST_F(PageManager, DataRepresentationWritesTheProducerAndNeverClaimsPdfA) {
  manager.pdfProducer = QStringLiteral("Quill PDF");
  test::LogCapture log;
  // Asking for PDF/A does not fail: an ordinary PDF comes back, with a warning in the log.
  std::optional<QByteArray> bytes = manager.dataRepresentation(true);
  ASSERT_TRUE(bytes);
  EXPECT_TRUE(log.contains(kLogWarning, "PDF/A is not supported"));
  std::unique_ptr<SmartPDFDocument> written = SmartPDFDocument::fromData(*bytes);
  EXPECT_EQ(written->producer(), "Quill PDF");
  EXPECT_EQ(written->creator(), "Quill PDF");
  // This is the XMP prefix with which a file declares itself PDF/A, so it must not appear.
  EXPECT_FALSE(bytes->contains("pdfaid"));
  checkedBytes(manager);
}

// Unlike load(), reload() swaps the page contents, keeps the edit states with their ids and can be
// undone. Junk is refused and leaves the pages as they were.
TEST_F(PageManager, ReloadAndUndo) {
  std::vector<SmartPDFPageMeta> metas = manager.pagesMeta();
  QByteArray replacement = test::textPdf({{"x"}, {"y"}, {"z"}});
  manager.reload(replacement);
  EXPECT_EQ(pageTexts(manager), QStringList({"x", "y", "z"}));
  EXPECT_EQ(manager.originalBytes(), replacement.size());
  EXPECT_EQ(manager.pagesMeta(), metas);
  undo->undo();
  EXPECT_EQ(pageTexts(manager), QStringList({"one", "two", "three"}));
  EXPECT_EQ(manager.pagesMeta(), metas);
  undo->redo();
  EXPECT_EQ(pageTexts(manager), QStringList({"x", "y", "z"}));
  manager.reload(QByteArray("junk"));
  EXPECT_EQ(pageTexts(manager), QStringList({"x", "y", "z"}));
}

TEST_F(PageManager, Lookups) {
  EXPECT_EQ(manager.page(3), nullptr);
  EXPECT_FALSE(manager.meta(int64_t{3}));
  EXPECT_FALSE(manager.meta(int64_t{-1}));
  EXPECT_EQ(manager.meta(manager.pagesMeta()[2].id)->id, manager.pagesMeta()[2].id);
  EXPECT_FALSE(manager.meta(QStringLiteral("nope")));
  // An unknown id gives the largest int64_t instead of -1, so a caller cannot test for a negative
  // result.
  EXPECT_EQ(manager.index(QStringLiteral("nope")), std::numeric_limits<int64_t>::max());
  SmartFoundDocument found = manager.foundDocument();
  ASSERT_EQ(found.pages->size(), 3u);
  // The page prints one, yet its entry is empty: the manager's list does not repeat the text
  // printed on a page. There is still one entry per page.
  EXPECT_EQ(found.pages->at(0), SmartFoundPage{});
  EXPECT_FALSE(found.author);
  EXPECT_FALSE(found.source);
  ValueObject info = manager.info();
  EXPECT_EQ(info["count"].toInt(), 3);
  // Page 1 reads two, which is three characters.
  EXPECT_EQ(info["pages"].at(1)["page"]["stringCount"].toInt(), 3);
}

}  // namespace
}  // namespace qd
