// The print kit's values: margins, columns and papers. The kit lays tables of values out
// on pages and knows nothing of documents: a row is a map from column identifier to value
// (text, number, image), all lengths are points, page coordinates grow downwards.

#ifndef QUILLDESK_EXPORT_PRINTKIT_PRINT_MODEL_H_
#define QUILLDESK_EXPORT_PRINTKIT_PRINT_MODEL_H_

#include <QColor>
#include <QFont>
#include <QList>
#include <QPageSize>
#include <QSizeF>
#include <QString>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace qd {

using PrintValues = QVariantMap;

struct PrintMargins {
  double left = 0;
  double top = 0;
  double bottom = 0;
  double right = 0;

  static constexpr double kMmFactor = 72.0 / 25.4;
  static constexpr double kInchesFactor = 72.0;

  // Note the order of the arguments: top, right, bottom, left.
  static PrintMargins withTopRightBottomLeft(double top, double right, double bottom, double left) {
    return {left, top, bottom, right};
  }
  static PrintMargins all(double value) { return {value, value, value, value}; }
  static PrintMargins inMillimeters(double value) { return all(value * kMmFactor); }
  static PrintMargins inMillimetersWithTopRightBottomLeft(double top, double right, double bottom, double left) {
    return withTopRightBottomLeft(top * kMmFactor, right * kMmFactor, bottom * kMmFactor, left * kMmFactor);
  }
  static PrintMargins inInches(double value) { return all(value * kInchesFactor); }
  static PrintMargins inInchesWithTopRightBottomLeft(double top, double right, double bottom, double left) {
    return withTopRightBottomLeft(top * kInchesFactor, right * kInchesFactor, bottom * kInchesFactor,
                                  left * kInchesFactor);
  }
  friend bool operator==(const PrintMargins&, const PrintMargins&) = default;
};

// Turns a row value into what its cell shows.
using PrintValueTransformer = std::function<QVariant(const QVariant&)>;

class PrintColumn;
using PrintColumnPtr = std::shared_ptr<PrintColumn>;
using PrintColumns = std::vector<PrintColumnPtr>;

class PrintColumn {
 public:
  // Left aligned black text, centred images scaled proportionally; no margins until the
  // section gives its own.
  static PrintColumnPtr make(const QString& identifier, double width = 0,
                             std::shared_ptr<PrintMargins> margins = nullptr);

  QString identifier;
  double width = 0;  // 0: flexible, shares the free width with the other flexible columns
  std::shared_ptr<PrintMargins> margins;
  std::optional<QFont> font;  // none: the document's font
  QColor textColor = Qt::black;
  int textAlignment = 0;   // 0 left, 1 right, 2 centre, 3 justified, 4 natural
  int imageAlignment = 0;  // 0 centred
  int imageScaling = 3;    // proportionally up or down
  double x = 0;            // left edge within the row, set by the page layout

  // None keeps the transformer there is.
  void setValueTransformer(PrintValueTransformer transformer) {
    if (transformer) valueTransformer_ = std::move(transformer);
  }
  const PrintValueTransformer& valueTransformer() const { return valueTransformer_; }

  // Shares the margins object; the copy's x is 0.
  PrintColumnPtr copy() const;
  QString description() const;

 private:
  PrintValueTransformer valueTransformer_;
};

// A failure of the printing system, with its name and reason.
struct PrintKitError {
  QString name;
  QString reason;
};

class PrintPaper {
 public:
  QString name;
  QString displayName;

  // Stores the portrait and the landscape size of the size given, whichever way it is turned.
  void setSize(const QSizeF& size);
  QSizeF size() const { return size_; }
  QSizeF landscapeSize() const { return landscapeSize_; }
  QString description() const;

  static PrintPaper fromPageSize(const QPageSize& page);
  // The paper of the global default page (printer or region), or the pinned one.
  static PrintPaper defaultPaper();
  // Fixes the default paper (tests, the command line's --paper); none goes back to the
  // global default.
  static void pinDefaultPaper(std::optional<QPageSize> page);

  using PaperMap = std::map<QString, PrintPaper>;
  struct PaperList {
    std::optional<PaperMap> papers;  // none: no such printer
    std::optional<PrintKitError> error;
  };
  // The papers of the default printer.
  static PaperList papers();
  static std::optional<PrintPaper> paperNamed(const QString& name);
  // The papers of the first printer of that name, regardless of case.
  static PaperList paperSizesAndNamesForPrinter(const QString& printerName);

 private:
  QSizeF size_;
  QSizeF landscapeSize_;
};

// The elements from index to the end; empty when index is not below the count.
template <typename T>
QList<T> subArrayFromIndex(const QList<T>& list, qsizetype index) {
  return index >= list.size() ? QList<T>() : list.mid(index);
}

// Column-wise data as rows: row i holds element i of every array value long enough; values
// that are no arrays are ignored.
QList<PrintValues> rowsFromValuesDictionary(const QVariantMap& columns);

}  // namespace qd

#endif  // QUILLDESK_EXPORT_PRINTKIT_PRINT_MODEL_H_
