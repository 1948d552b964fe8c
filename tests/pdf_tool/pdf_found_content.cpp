// Prints the found content of a PDF as the feature script receives it, to compare the
// engine's words with another reader's (pdftotext -bbox).
//
//   pdf_found_content [--pretty] [--lines] [--pages N] file.pdf
//
// --lines prints the lines of each page instead of the document's words.

#include "pdf/page_words.h"
#include "pdf/smart_pdf_document.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addHelpOption();
  parser.addOption({"pretty", "Indented JSON with sorted keys."});
  parser.addOption({"lines", "The text lines of each page instead of the words."});
  parser.addOption({"pages", "At most this many pages (default 3).", "N", "3"});
  parser.addPositionalArgument("file", "The PDF file.");
  parser.process(app);
  if (parser.positionalArguments().size() != 1) parser.showHelp(2);

  qd::PdfError error;
  std::unique_ptr<qd::SmartPDFDocument> document = qd::SmartPDFDocument::fromFile(parser.positionalArguments()[0], &error);
  if (!document) {
    std::fprintf(stderr, "Cannot open the PDF: %s\n", qPrintable(error.message));
    return 1;
  }
  int pages = std::max(0, parser.value("pages").toInt());
  bool pretty = parser.isSet("pretty");
  if (parser.isSet("lines")) {
    for (int i = 0; i < std::min(pages, document->pageCount()); ++i) {
      std::printf("%s\n", qPrintable(qd::smartFoundLines(document->page(i)->pdfPage()).text(pretty)));
    }
  } else {
    std::printf("%s\n", qPrintable(document->foundDocument(pages).text(pretty)));
  }
  return 0;
}
