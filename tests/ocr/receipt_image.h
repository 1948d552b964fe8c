// Receipts drawn by the tests: known text at known places, as a scanner at 300 dpi sees it.

#ifndef QUILLDESK_TESTS_OCR_RECEIPT_IMAGE_H_
#define QUILLDESK_TESTS_OCR_RECEIPT_IMAGE_H_

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <vector>

namespace qd::test {

constexpr double kScanDpi = 300;

struct DrawnWord {
  QString text;
  QRectF box;  // the ink of the word in points, origin top left
};

struct Receipt {
  QImage image;      // white, black print, kScanDpi
  QSizeF pointSize;  // what the image measures in points
  std::vector<DrawnWord> words;
};

// The lines in 14 pt DejaVu Sans, one under the other, on a page of the size in points.
Receipt drawReceipt(const QStringList& lines, QSizeF pointSize = {300, 360});

// The German receipt most tests read.
QStringList germanReceiptLines();

// The drawn word of that text; fails the test when there is none.
const DrawnWord& drawnWord(const Receipt& receipt, const QString& text);

}  // namespace qd::test

#endif  // QUILLDESK_TESTS_OCR_RECEIPT_IMAGE_H_
