/*
 * Opens PDFs from bytes and files, reads and changes their attributes and pages, and writes them
 * out again. The input is made by the helpers in test_pdfs: drawn text, hand-built objects, or a
 * PDF edited or encrypted with qpdf. Written bytes are judged by qpdf, pdftotext and pdfinfo
 * rather than by the code under test, so a mistake shared by reading and writing can't hide.
 * Refusals are checked through the `PdfError` that the caller passes in. The last test reads and
 * turns pages of one document from several threads.
 */
#include "pdf/smart_pdf_document.h"

#include "pdf/page_words.h"
#include "test_pdfs.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <QRegularExpression>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

namespace qd {
namespace {

// One page with "Hello" in Helvetica; the page tree given as object 2.
QByteArray pdfWithPageTree(const QByteArray& pages) {
  // The objects are numbered by their place in the list: 3 is the page, 4 its content, 5 the font.
  // A page tree passed in must therefore name the page as "3 0 R".
  QByteArray content = "BT /F1 20 Tf 100 700 Td (Hello) Tj ET";
  return test::rawPdf({"<< /Type /Catalog /Pages 2 0 R >>", pages,
                       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] "
                       "/Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>",
                       "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream",
                       "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"});
}

QString firstWord(const SmartPDFDocument& document) {
  // A page can have no word list at all or an empty one; both give an empty string, which fails
  // the comparison with the expected word.
  SmartFoundPage words = smartFoundPage(document.page(0)->pdfPage());
  return words.items && !words.items->empty() ? *words.items->front().text : QString();
}

// The information dictionary as qpdf reads it from written bytes. qpdf reads the bytes as it
// goes, so they must outlive qpdf: a temporary is refused.
QPDFObjectHandle infoOf(QPDF& qpdf, const QByteArray& pdf) {
  qpdf.processMemoryFile("written", pdf.constData(), static_cast<size_t>(pdf.size()));
  return qpdf.getTrailer().getKey("/Info");
}
QPDFObjectHandle infoOf(QPDF& qpdf, QByteArray&& pdf) = delete;

TEST(SmartPDFDocument, OpensPdfBytesWithOneEnginePagePerPage) {
  QByteArray pdf = test::textPdf({{"one"}, {"two"}, {"three"}});
  std::unique_ptr<SmartPDFDocument> document = SmartPDFDocument::fromData(pdf);
  ASSERT_TRUE(document);
  EXPECT_TRUE(document->userInfo().empty());
  EXPECT_EQ(document->pageCount(), 3);
  EXPECT_EQ(document->pages().size(), 3u);
  // An index outside 0 to 2 gives null, not an exception, on both sides of the range.
  EXPECT_EQ(document->page(3), nullptr);
  EXPECT_EQ(document->page(-1), nullptr);
  EXPECT_EQ(smartFoundPage(document->page(2)->pdfPage()).items->at(0).text, "three");

  QTemporaryDir dir;
  QString path = dir.filePath("file.pdf");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(pdf);
  // The bytes must be on disk before the document is opened by its path, while `file` is still in
  // scope.
  file.close();
  ASSERT_TRUE(SmartPDFDocument::fromFile(path));
  EXPECT_EQ(SmartPDFDocument::fromFile(path)->pageCount(), 3);
  PdfError error;
  EXPECT_FALSE(SmartPDFDocument::fromFile(dir.filePath("missing.pdf"), &error));
  EXPECT_EQ(error.kind, PdfError::Kind::Unreadable);
}

TEST(SmartPDFDocument, NewDocumentIsEmpty) {
  SmartPDFDocument document;
  EXPECT_EQ(document.pageCount(), 0);
  EXPECT_TRUE(document.userInfo().empty());
  EXPECT_EQ(document.author(), "");
  ASSERT_TRUE(document.dataRepresentation());
}

TEST(SmartPDFDocument, BytesThatAreNoPdfGiveNoDocument) {
  QByteArray pdf = test::textPdf({{"Hello"}});
  // The cases run from no bytes at all to a file that starts well: `left(9)` keeps little more
  // than the header line, and the last one has a catalog but neither pages nor a trailer.
  const QByteArray cases[] = {
      "", "hello world", "%PDF-1.4\n", QByteArray(4096, '\xff'), pdf.left(9), "%PDF-1.7\n1 0 obj\n<< /Type /Catalog >>",
  };
  for (const QByteArray& bytes : cases) {
    PdfError error;
    EXPECT_FALSE(SmartPDFDocument::fromData(bytes, &error)) << bytes.left(20).toStdString();
    EXPECT_FALSE(error.message.isEmpty());
  }
}

TEST(SmartPDFDocument, DamageThatQpdfRepairsIsAccepted) {
  QByteArray pdf = pdfWithPageTree("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  QByteArray brokenXref = pdf;
  // "startxref\n" is 10 characters long, and the three digits after it are the offset of the
  // cross-reference table. 999 points past the end of this small file, so the table can't be found
  // there.
  brokenXref.replace(brokenXref.lastIndexOf("startxref\n") + 10, 3, "999");
  QByteArray shiftedObjects = pdf;
  // The table itself stays as it was, so its offsets for objects 3 to 5 and the startxref offset
  // are all too small by the length of the comment.
  shiftedObjects.insert(pdf.indexOf("3 0 obj"), "% a comment that moves every later object\n");
  for (const QByteArray& damaged : {brokenXref, shiftedObjects}) {
    test::LogCapture log;
    std::unique_ptr<SmartPDFDocument> document = SmartPDFDocument::fromData(damaged);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->pageCount(), 1);
    EXPECT_EQ(firstWord(*document), "Hello");
    // A repair has to leave a trace in the log, since the opened document looks like an undamaged
    // one.
    EXPECT_TRUE(log.contains(kLogWarning, "PDF repaired"));
  }
}

TEST(SmartPDFDocument, TruncatedFilesNeverCrash) {
  QByteArray pdf = test::textPdf({{"one"}, {"two"}});
  for (double part : {0.2, 0.5, 0.8, 0.95}) {
    // When a cut file does open, its pages are read, drawn and written too, because damage may
    // only show once a page's objects are used.
    std::unique_ptr<SmartPDFDocument> document = SmartPDFDocument::fromData(pdf.left(pdf.size() * part));
    if (!document) continue;  // a clear error is as good as a repair
    for (const auto& page : document->pages()) {
      smartFoundPage(page->pdfPage());
      page->pdfPage().render(10, 10);
    }
    document->dataRepresentation();
  }
}

TEST(SmartPDFDocument, EncryptedWithUserPasswordIsRefused) {
  QByteArray pdf = test::textPdf({{"secret"}});
  // The arguments are the user password, the owner password and the key length. "{}" becomes the
  // path of the input file and "-" sends the result to standard output.
  QByteArray locked = test::runOnPdf(pdf, "qpdf", {"--encrypt", "user", "owner", "256", "--", "{}", "-"});
  ASSERT_TRUE(locked.startsWith("%PDF"));
  PdfError error;
  EXPECT_FALSE(SmartPDFDocument::fromData(locked, &error));
  EXPECT_EQ(error.kind, PdfError::Kind::PasswordRequired);

  // Only an owner password: readers open it, and so do we.
  QByteArray ownerOnly = test::runOnPdf(pdf, "qpdf", {"--encrypt", "", "owner", "256", "--", "{}", "-"});
  std::unique_ptr<SmartPDFDocument> document = SmartPDFDocument::fromData(ownerOnly);
  ASSERT_TRUE(document);
  EXPECT_EQ(firstWord(*document), "secret");
}

TEST(SmartPDFDocument, PageTreeThatListsTooManyPagesIsRefused) {
  QByteArray kids = "3 0 R ";
  // One reference more than the limit, all to the same page object. /Count claims a single page,
  // so the refusal can only come from counting the entries of /Kids.
  QByteArray many = "<< /Type /Pages /Kids [" + kids.repeated(PdfDocument::kMaxPageCount + 1) + "] /Count 1 >>";
  PdfError error;
  EXPECT_FALSE(SmartPDFDocument::fromData(pdfWithPageTree(many), &error));
  EXPECT_EQ(error.kind, PdfError::Kind::TooManyPages);

  // A page count that lies is no reason to refuse: the pages are counted, not believed.
  std::unique_ptr<SmartPDFDocument> document =
      SmartPDFDocument::fromData(pdfWithPageTree("<< /Type /Pages /Kids [3 0 R] /Count 2000000000 >>"));
  ASSERT_TRUE(document);
  EXPECT_EQ(document->pageCount(), 1);
  EXPECT_EQ(firstWord(*document), "Hello");
}

TEST(SmartPDFDocument, AttributesReadEmptyWhenMissingOrNotText) {
  QByteArray pdf = test::editedWithQpdf(test::textPdf({{"x"}}), [](QPDF& qpdf) {
    QPDFObjectHandle info = QPDFObjectHandle::newDictionary();
    info.replaceKey("/Title", QPDFObjectHandle::newUnicodeString("Rechnung Müller"));
    // A number where text belongs reads as empty, just like the missing creator and producer.
    info.replaceKey("/Author", QPDFObjectHandle::newInteger(42));
    qpdf.getTrailer().replaceKey("/Info", qpdf.makeIndirectObject(info));
  });
  std::unique_ptr<SmartPDFDocument> document = SmartPDFDocument::fromData(pdf);
  EXPECT_EQ(document->title(), QString::fromUtf8("Rechnung Müller"));
  EXPECT_EQ(document->author(), "");
  EXPECT_EQ(document->creator(), "");
  EXPECT_EQ(document->producer(), "");
}

TEST(SmartPDFDocument, WritingAnAttributeKeepsEveryOtherKey) {
  QByteArray pdf = test::editedWithQpdf(test::textPdf({{"x"}}), [](QPDF& qpdf) {
    QPDFObjectHandle info = QPDFObjectHandle::newDictionary();
    info.replaceKey("/Title", QPDFObjectHandle::newUnicodeString("Old title"));
    // Neither this key nor the next has an accessor used here, so they survive only if the
    // dictionary is changed in place and not rebuilt from the known attributes.
    info.replaceKey("/Invoice-Number", QPDFObjectHandle::newUnicodeString("2024-117"));
    info.replaceKey("/Pages-Seen", QPDFObjectHandle::newInteger(3));
    qpdf.getTrailer().replaceKey("/Info", qpdf.makeIndirectObject(info));
  });
  std::unique_ptr<SmartPDFDocument> document = SmartPDFDocument::fromData(pdf);
  document->setAuthor(QString::fromUtf8("Jürgen"));
  document->setCreator("");
  // Declared before `qpdf` so that it is destroyed after it; qpdf keeps reading from these bytes.
  const QByteArray written = document->dataRepresentation().value();
  QPDF qpdf;
  QPDFObjectHandle info = infoOf(qpdf, written);
  EXPECT_EQ(info.getKey("/Author").getUTF8Value(), "Jürgen");
  ASSERT_TRUE(info.getKey("/Creator").isString());  // "" is stored, not removed
  EXPECT_EQ(info.getKey("/Creator").getUTF8Value(), "");
  EXPECT_EQ(info.getKey("/Title").getUTF8Value(), "Old title");
  EXPECT_EQ(info.getKey("/Invoice-Number").getUTF8Value(), "2024-117");
  EXPECT_EQ(info.getKey("/Pages-Seen").getIntValue(), 3);
  EXPECT_EQ(document->author(), QString::fromUtf8("Jürgen"));
}

TEST(SmartPDFDocument, WritingAnAttributeWithoutInfoMakesOneWithOnlyThatKey) {
  // Qt's PDF writer adds an information dictionary of its own, so it is taken out to start without
  // one.
  QByteArray pdf = test::editedWithQpdf(test::textPdf({{"x"}}),
                                        [](QPDF& qpdf) { qpdf.getTrailer().removeKey("/Info"); });
  std::unique_ptr<SmartPDFDocument> document = SmartPDFDocument::fromData(pdf);
  document->setTitle("Receipt");
  const QByteArray written = document->dataRepresentation().value();
  QPDF qpdf;
  QPDFObjectHandle info = infoOf(qpdf, written);
  // The whole key set is compared, so a date or producer added on writing would fail here.
  EXPECT_EQ(info.getKeys(), std::set<std::string>{"/Title"});
  EXPECT_EQ(info.getKey("/Title").getUTF8Value(), "Receipt");
}

TEST(SmartPDFDocument, WrittenBytesPassQpdfCheckAndKeepTheText) {
  std::unique_ptr<SmartPDFDocument> document = SmartPDFDocument::fromData(test::textPdf({{"one"}, {"two"}}));
  // Index 1 is the page that pdfinfo calls page 2 below.
  document->page(1)->pdfPage().setRotation(90);
  document->setTitle("checked");
  QByteArray written = document->dataRepresentation().value();
  int exitCode = -1;
  QByteArray report = test::runOnPdf(written, "qpdf", {"--check", "{}"}, &exitCode);
  // qpdf also ends with a non-zero code when it only has warnings, so 0 means that it found
  // neither errors nor warnings.
  EXPECT_EQ(exitCode, 0) << report.toStdString();
  QByteArray text = test::runOnPdf(written, "pdftotext", {"{}", "-"});
  EXPECT_TRUE(text.contains("one") && text.contains("two"));
  QByteArray info = test::runOnPdf(written, "pdfinfo", {"-f", "2", "-l", "2", "{}"});
  EXPECT_TRUE(QString::fromUtf8(info).contains(QRegularExpression("Page +2 rot: +90"))) << info.toStdString();
}

}  // namespace
}  // namespace qd

namespace qd {
namespace {

TEST(SmartPDFDocument, PagesOfOneDocumentCanBeReadFromSeveralThreads) {
  std::unique_ptr<SmartPDFDocument> document =
      SmartPDFDocument::fromData(test::textPdf({{"one two"}, {"three four"}, {"five six"}}));
  // Read before any thread starts, as the undisturbed result that every later read must equal.
  std::vector<SmartFoundPage> expected;
  for (const auto& page : document->pages()) expected.push_back(smartFoundPage(page->pdfPage()));
  std::vector<std::thread> threads;
  // The threads only count mismatches; the one expectation on them runs after all are joined.
  std::atomic<int> mismatches = 0;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 10; ++round) {
        // Each thread starts one page further on: thread 0 visits 0, 1, 2 and thread 1 visits 1,
        // 2, 0. With four threads on three pages, at least two share a page whenever they run in
        // step.
        int index = (t + round) % 3;
        PdfPage page = document->page(index)->pdfPage();
        // Threads 1 and 3 turn pages while the others read them. The words must come out equal
        // whatever rotation is set at that moment.
        if (t % 2) page.setRotation(round % 2 ? 90 : 0);  // edits reload the reading side
        if (!(smartFoundPage(page) == expected[static_cast<size_t>(index)])) ++mismatches;
        if (page.render(60, 80).isNull()) ++mismatches;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace qd
