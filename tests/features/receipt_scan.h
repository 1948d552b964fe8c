// Till receipts as a phone or a cheap scanner delivers them: printed in a receipt font,
// then turned a little, blurred, faded, unevenly lit and saved as a coarse JPEG.

#ifndef QUILLDESK_TESTS_FEATURES_RECEIPT_SCAN_H_
#define QUILLDESK_TESTS_FEATURES_RECEIPT_SCAN_H_

#include <QByteArray>
#include <QStringList>

namespace qd::test {

enum class ReceiptFont {
  Thermal,       // monospaced, squeezed to the narrow print of a till roll
  Monospace,
  Proportional,
};

struct ScanFlaws {
  double degrees = 0;    // rotation of the paper
  bool blurred = false;
  double contrast = 1;   // 1 black on white, smaller is greyer print on greyer paper
  bool unevenLight = false;
  int jpegQuality = 75;
};

// The JPEG file of a receipt whose lines hold a left part and, after '\t', an amount
// aligned to the right edge; "# " starts a centred bold line.
QByteArray scannedReceipt(const QStringList& lines, ReceiptFont font, const ScanFlaws& flaws);

}  // namespace qd::test

#endif  // QUILLDESK_TESTS_FEATURES_RECEIPT_SCAN_H_
