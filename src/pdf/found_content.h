// Found content: the one neutral description of text found on pages (words or lines
// with their boxes), whether it came from a PDF's text layer or from text recognition.
// The feature script receives a document's found content as JSON; a page's found
// content travels with it through editing and becomes its invisible text layer.
//
// Plain values: every field is optional (absent, not empty, when unknown); any thread.
//
// Coordinates: a box's origin is the page's top-left corner, y grows downward, in the
// unit of the page's size. Producers with bottom-left rectangles flip them with
// y = H - y - h (SmartFoundBox::fromRect).

#ifndef QUILLDESK_PDF_FOUND_CONTENT_H_
#define QUILLDESK_PDF_FOUND_CONTENT_H_

#include <QByteArray>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <vector>

namespace qd {

struct SmartFoundBox {
  std::optional<double> x, y, w, h;

  // The rectangle when all four values are present.
  std::optional<QRectF> rect() const;
  // x, w and h from the rectangle; y as it is, or flipped against the height (0 when
  // absent): height - y - h.
  static SmartFoundBox fromRect(const QRectF& rect, bool flip, std::optional<double> height);
  friend bool operator==(const SmartFoundBox&, const SmartFoundBox&) = default;
};

// Declared (and coded) height first.
struct SmartFoundSize {
  std::optional<double> h, w;

  std::optional<QSizeF> size() const;
  static SmartFoundSize fromSize(const QSizeF& size);
  friend bool operator==(const SmartFoundSize&, const SmartFoundSize&) = default;
};

struct SmartFoundFont {
  std::optional<QString> name;
  std::optional<double> size;
  std::optional<bool> bold, caps, italic, mono, serif, underline;
  friend bool operator==(const SmartFoundFont&, const SmartFoundFont&) = default;
};

struct SmartFoundItem {
  std::optional<SmartFoundBox> box;
  std::optional<SmartFoundFont> font;
  std::optional<QString> text;
  std::optional<double> bl;  // carried along; nothing fills it
  std::optional<double> cf;  // recognition confidence 0...1; absent for PDF text

  // The form producers create items in: text and box, nothing else.
  static SmartFoundItem make(const QString& text, const SmartFoundBox& box);
  friend bool operator==(const SmartFoundItem&, const SmartFoundItem&) = default;
};

struct SmartFoundPage {
  std::optional<SmartFoundSize> size;
  std::optional<std::vector<SmartFoundItem>> items;
  std::optional<std::vector<SmartFoundFont>> fonts;
  std::optional<double> dpi;

  // UTF-8 JSON. Compact: fields in declared order, "/" written as "\/". Pretty: indented,
  // keys sorted, "/" as it is. None (and a warning) when a number is not finite.
  std::optional<QByteArray> toData(bool pretty = false) const;
  // The JSON as text; "{}" when it cannot be made.
  QString text(bool pretty = false) const;
  // None (and a warning) for bytes that are not a JSON object of this form; null reads as
  // absent, unknown keys are skipped, one value of the wrong type fails the whole read.
  static std::optional<SmartFoundPage> from(const QByteArray& jsonData);
  friend bool operator==(const SmartFoundPage&, const SmartFoundPage&) = default;
};

struct SmartFoundDocument {
  std::optional<QString> author;
  std::optional<QString> creator;
  std::optional<QString> source;  // "pdf" for documents built from a PDF
  std::optional<std::vector<SmartFoundPage>> pages;

  std::optional<QByteArray> toData(bool pretty = false) const;  // as SmartFoundPage
  QString text(bool pretty = false) const;
  static std::optional<SmartFoundDocument> from(const QByteArray& jsonData);
  friend bool operator==(const SmartFoundDocument&, const SmartFoundDocument&) = default;
};

struct SmartFoundFeature {
  std::optional<SmartFoundBox> box;
  std::optional<double> score;
  std::optional<QString> string;
  std::optional<QString> type;
  friend bool operator==(const SmartFoundFeature&, const SmartFoundFeature&) = default;
};

struct SmartFoundExtraction {
  std::optional<std::vector<SmartFoundFeature>> features;
  std::optional<QString> text;

  std::optional<QByteArray> toData(bool pretty = false) const;  // as SmartFoundPage
  static std::optional<SmartFoundExtraction> from(const QByteArray& jsonData);
  friend bool operator==(const SmartFoundExtraction&, const SmartFoundExtraction&) = default;
};

}  // namespace qd

#endif  // QUILLDESK_PDF_FOUND_CONTENT_H_
