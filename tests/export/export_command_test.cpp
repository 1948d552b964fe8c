/*
 * Tests the export command at two levels. The first test hands argument lists to the parser in
 * process and looks at the command or error that comes back. The others run the built program as a
 * child process: a JSON import first fills a library in the fixture's temporary folder, later
 * export runs read that same library, and the written file, exit status and printed output are
 * checked. The import has to succeed first, because the exports have nothing else to work on.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "export_test_support.h"
#include "import/commands/scripting_commands.h"

namespace qd::testing {
namespace {

TEST(ExportCommandLine, FileFormatsAreParsedAndUnknownFormatsRefused) {
  struct Case {
    QStringList arguments;
    bool refused;
  };
  // Refusal depends on the combination: xlsx is refused without --out while plist is accepted
  // without it, and pdf is refused for TagSchema although --out is given.
  const Case cases[] = {
      {{"export", "--format", "csv"}, true},
      {{"export", "--format", "xlsx"}, true},  // no --out
      {{"export", "--format", "pdf", "--entity", "TagSchema", "--out", "x.pdf"}, true},
      {{"export", "--format", "plist"}, false},
      {{"export", "--format", "datev", "--out", "d.zip"}, false},
  };
  for (const Case& c : cases) {
    const std::optional<ScriptingCommand> command = parseScriptingCommand(c.arguments);
    // A refusal also comes back as a filled optional, with CommandLineError inside the variant, so
    // an empty optional stops the test before it is dereferenced.
    ASSERT_TRUE(command);
    EXPECT_EQ(std::holds_alternative<CommandLineError>(*command), c.refused) << c.arguments.join(' ').toStdString();
  }
  const ScriptingCommand zip = *parseScriptingCommand(
      {"export", "--format", "zip", "--out", "x.zip", "--stamped", "--duplex", "--paper", "A4", "--sign", "--grouped"});
  const auto& options = std::get<ExportCommand>(zip);
  EXPECT_EQ(options.fileFormat, "zip");
  EXPECT_TRUE(options.stamped && options.duplex && options.sign && options.grouped);
  EXPECT_EQ(options.paper, "A4");
}

using ExportCommandRun = ProgramRun;

// The whole way from the shell: a library made by the JSON import, then each file format.
TEST_F(ExportCommandRun, WritesWorkbookPdfsAndDatevPackageOfAnImportedLibrary) {
  QString documents = "[";
  const char* sizes[] = {"3", "2", "1"};
  for (int i = 0; i < 3; ++i) {
    QStringList texts;
    for (int page = 1; page <= QString(sizes[i]).toInt(); ++page) texts << QStringLiteral("doc%1page%2").arg(i).arg(page);
    const QString pdf = writeLibraryAsset(dir_.path(), QStringLiteral("doc%1.pdf").arg(i), makePdf(texts));
    // Chained arg calls fill the lowest marker left, and the file URL goes in last because percent
    // escapes in it could otherwise be taken for markers. The month is 3 - i, so doc 0 is dated
    // March, doc 1 February and doc 2 January, the reverse of the import order.
    documents += QStringLiteral(R"(%1{"title":"Doc %2","date":"2024-0%3-10T10:00:00.000Z","category":"%4",)"
                                R"("amountsOriginal":{"currency":"EUR","gross":"119.00","tax":"19.00",)"
                                R"("taxDetails":[{"percent":"19","value":"19.00"}]},)"
                                R"("asset":{"url":"%5","uti":"com.adobe.pdf"}})")
                     .arg(i ? "," : "")
                     .arg(i)
                     .arg(3 - i)
                     .arg(i == 1 ? "Travel" : "Office")
                     .arg(QUrl::fromLocalFile(pdf).toString());
  }
  documents += "]";
  const ToolRun imported = quilldesk({"import", "--type", "json", documents});
  ASSERT_EQ(imported.status, 0) << imported.out.toStdString();

  const ToolRun xlsx = quilldesk({"export", "--format", "xlsx", "--grouped", "--out", path("Books.xlsx")});
  ASSERT_EQ(xlsx.status, 0) << xlsx.out.toStdString();
  const Value book = readWorkbook(path("Books.xlsx"));
  ASSERT_EQ(book["sheets"].size(), 2u);
  EXPECT_EQ(book["sheets"].at(0)["title"].toString(), "Office");
  EXPECT_EQ(book["sheets"].at(0)["rows"].size(), 4u);  // header, two documents, sums

  // A saved column list for this run: its entries first, in its order, with its titles.
  writeFile(path("columns.json"), R"([{"id":"title","title":"Name","hidden":false},{"id":"date","hidden":true}])");
  const ToolRun columns = quilldesk({"export", "--format", "xlsx", "--columns", path("columns.json"), "--out", path("C.xlsx")});
  ASSERT_EQ(columns.status, 0) << columns.out.toStdString();
  const Value configured = readWorkbook(path("C.xlsx"));
  // The saved list names title and date: title leads under its new name, date drops out, and
  // Contact follows although the list does not mention it.
  EXPECT_EQ(configured["sheets"].at(0)["rows"].at(0).at(0).toString(), "Name");
  EXPECT_EQ(configured["sheets"].at(0)["rows"].at(0).at(1).toString(), "Contact");  // "date" hidden
  EXPECT_EQ(configured["sheets"].at(0)["rows"].at(1).at(0).toString(), "Doc 2");
  EXPECT_EQ(quilldesk({"export", "--format", "xlsx", "--columns", path("none.json"), "--out", path("D.xlsx")}).status, 1);

  const ToolRun joined = quilldesk({"export", "--format", "pdf", "--duplex", "--out", path("Joined.pdf")});
  ASSERT_EQ(joined.status, 0) << joined.out.toStdString();
  const std::vector<PdfPageFacts> pages = readPdf(path("Joined.pdf"));
  // In date order the documents have 1, 2 and 3 pages; duplex fills the odd ones up to 2 and 4, so
  // 2 + 2 + 4 = 8.
  ASSERT_EQ(pages.size(), 8u);
  EXPECT_TRUE(findWord(pages[0], "doc2page1"));  // ordered by date: doc 2 is the earliest

  const ToolRun stamped =
      quilldesk({"export", "--format", "pdf", "--stamped", "--paper", "A4", "--out", path("Stamped.pdf")});
  ASSERT_EQ(stamped.status, 0) << stamped.out.toStdString();
  const std::vector<PdfPageFacts> stampedPages = readPdf(path("Stamped.pdf"));
  // Without duplex no blanks are added: 1 + 2 + 3 = 6, and the last page is the third of doc 0,
  // the latest document.
  ASSERT_EQ(stampedPages.size(), 6u);
  EXPECT_NEAR(stampedPages[0].size.width(), 595.28, 0.01);
  EXPECT_TRUE(findWord(stampedPages[5], "doc0page3"));
  EXPECT_EQ(runTool("qpdf", {"--check", path("Stamped.pdf")}).status, 0);

  const ToolRun datev = quilldesk({"export", "--format", "datev", "--out", path("DATEV.zip")});
  ASSERT_EQ(datev.status, 0) << datev.out.toStdString();
  EXPECT_TRUE(datev.out.contains("3 documents written"));

  // The three documents are dated 2024, so this start date matches none: the run ends with 1 and
  // leaves no file behind.
  const ToolRun none = quilldesk({"export", "--format", "datev", "--from", "2030-01-01", "--out", path("None.zip")});
  EXPECT_EQ(none.status, 1);
  EXPECT_FALSE(QFileInfo::exists(path("None.zip")));
}

// A stored PDF that does not open is left out of the file and named, once, with why: the
// export is not whole, so it ends with 3.
TEST_F(ExportCommandRun, AStoredPdfThatDoesNotOpenIsNamedAndTheExportIsNotWhole) {
  const QString good = writeLibraryAsset(dir_.path(), QStringLiteral("good.pdf"), makePdf({"goodpage"}));
  const QString broken = writeLibraryAsset(dir_.path(), QStringLiteral("broken.pdf"), "%PDF-1.4 this is no PDF");
  const ToolRun imported = quilldesk(
      {"import", "--type", "json",
       QStringLiteral(R"([{"title":"Good","asset":{"url":"%1","uti":"com.adobe.pdf"}},)"
                      R"({"title":"Broken","asset":{"url":"%2","uti":"com.adobe.pdf"}}])")
           .arg(QUrl::fromLocalFile(good).toString(), QUrl::fromLocalFile(broken).toString())});
  // The import accepts the unreadable PDF with status 0, so the failure first shows in the export.
  ASSERT_EQ(imported.status, 0) << imported.out.toStdString();
  // Joining and stamping have to report the same way. Both rounds write to one path, so the second
  // replaces the file of the first.
  for (const QStringList& options : {QStringList{}, QStringList{"--stamped"}}) {
    const QString out = path("J.pdf");
    const ToolRun run = quilldesk(QStringList{"export", "--format", "pdf", "--out", out} + options);
    EXPECT_EQ(run.status, 3) << options.join(' ').toStdString() << run.out.toStdString();
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);  // standard output, then error
    // One summary and one skip message make two lines; a second mention of the broken file would
    // make three.
    ASSERT_EQ(lines.size(), 2) << run.out.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("1 page written to %1").arg(out));
    EXPECT_TRUE(lines[1].startsWith("Skipped /") && lines[1].contains(": ")) << lines[1].toStdString();
    EXPECT_EQ(readPdf(out).size(), 1u);
  }
}

}  // namespace
}  // namespace qd::testing
