// Draws the corpus documents as real PDFs: text laid out in columns with QPdfWriter, so
// that the words reach the feature script through the PDF engine with their true boxes.
//
// Markup of a document's text, one line per line:
//   cells separated by '\t' go to the layout's column stops (left or right aligned);
//   "# " starts a heading (larger, bold), "* " a bold line, "_ " a footer line drawn at the
//   bottom of the page; an empty line is vertical space; a line of the two characters \f starts a new
//   page (written so inside raw string literals).

#ifndef QUILLDESK_TESTS_FEATURES_CORPUS_PDF_H_
#define QUILLDESK_TESTS_FEATURES_CORPUS_PDF_H_

#include <QByteArray>
#include <QString>

namespace qd::test {

enum class PaperLayout {
  Letter,   // A4, proportional 10 pt, stops at 56 (left), 330 (left), 460 and 539 (right)
  Receipt,  // 80 mm till roll, monospaced 8.5 pt, stops at 12 (left), 150 and 215 (right)
};

// rotate (0, 90 or 270) is the pages' /Rotate: their content is drawn turned the other way
// in page space, as a scanner stores landscape scans, so that the pages show upright.
QByteArray corpusPdf(const QString& markup, PaperLayout layout, int rotate = 0);

}  // namespace qd::test

#endif  // QUILLDESK_TESTS_FEATURES_CORPUS_PDF_H_
