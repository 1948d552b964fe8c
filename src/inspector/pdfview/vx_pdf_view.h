// VXPDFView: the viewer of the detail area. A scroll area of our own over the PDF layer:
// four display modes, automatic or user scale, pages rendered on worker threads (visible
// pages first) into a cache of bitmaps, word selection and copy, the search highlight, and
// widgets anchored to places on pages (the value overlays), kept in place on scrolling,
// zooming and layout. Every place on a page goes through PageTransform.
//
// Painting only draws what is rendered (or a stand-in) and asks for what is missing; it
// never builds or moves widgets. The context menu and the page edits live beside this file
// (vx_pdf_view_menu.cpp). Main thread only.

#ifndef QUILLDESK_INSPECTOR_PDFVIEW_VX_PDF_VIEW_H_
#define QUILLDESK_INSPECTOR_PDFVIEW_VX_PDF_VIEW_H_

#include "inspector/pdfview/page_bitmap_cache.h"
#include "inspector/pdfview/pdf_page_edits.h"
#include "inspector/pdfview/page_transform.h"
#include "platform/pdfkit/pdf_document.h"
#include "platform/pdfkit/pdf_word.h"
#include "model/document_schema.h"

#include <QAbstractScrollArea>
#include <QByteArray>
#include <QMarginsF>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QContextMenuEvent;
class QFileDialog;
class QMenu;
class QMessageBox;

namespace qd {

class PageRenderer;
class PdfOverlayHover;
class VXLedraLibrary;

class VXPDFView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  enum DisplayMode { SinglePage = 0, SinglePageContinuous = 1, TwoUp = 2, TwoUpContinuous = 3 };
  static inline const QString kDisplayModeKey = QStringLiteral("VXPDFDisplayMode");
  static inline const QString kAutoScalesKey = QStringLiteral("VXPDFAutoScales");
  // Bitmaps kept at most; a 1200 px wide page at ratio 2 takes about 16 MB.
  static constexpr int64_t kCacheBytes = 256LL * 1024 * 1024;

  // Configured: the stored mode and scaling apply from the start.
  explicit VXPDFView(QWidget* parent = nullptr);
  ~VXPDFView() override;

  // Applies the stored mode and scaling without writing them back; from then on changes
  // are stored. Runs the search highlight.
  void configure();

  // Shows the PDF of the bytes; false, showing the text of why it cannot (broken,
  // encrypted), when they are no readable PDF. Empty bytes empty the view.
  bool setDocument(const QByteArray& pdf);
  // Empties the view and shows the text in its place.
  void showEmpty(const QString& text);
  const std::shared_ptr<PdfDocument>& document() const { return document_; }
  const QByteArray& documentData() const { return data_; }
  int pageCount() const { return static_cast<int>(pages_.size()); }
  QString emptyText() const { return emptyText_; }

  std::weak_ptr<VXLedraLibrary> library;
  // The detail area's hover state; the view reports the pointer to it and asks it.
  PdfOverlayHover* overlayHover() const;
  void setOverlayHover(PdfOverlayHover* hover);

  DisplayMode displayMode() const { return mode_; }
  void setDisplayMode(DisplayMode mode);
  bool autoScales() const { return autoScales_; }
  void setAutoScales(bool autoScales);
  // Logical pixels per point.
  double scaleFactor() const { return scale_; }
  // Switches automatic scaling off.
  void setScaleFactor(double scale);
  void zoomIn();
  void zoomOut();
  void actualSize();

  // The first page of the spread shown in the non-continuous modes; in the continuous ones
  // the page at the top of the viewport. goToPage scrolls or turns to it.
  int currentPage() const;
  void goToPage(int index);
  void goToNextPage();
  void goToPreviousPage();

  // Pages any part of which is in the viewport.
  std::vector<int> visiblePages() const;
  // Whether overlays of the page belong on screen: every page in the continuous modes, the
  // shown spread in the others.
  bool isPageVisible(int index) const;

  PageTransform pageTransform(int index) const;
  // Where a rectangle of a page's display space is in the viewport now; empty for a page
  // not laid out.
  QRectF viewportRectFromDisplayRect(int index, const QRectF& displayRect) const;
  // The page at the viewport point (the nearest one with nearest), and the point in that
  // page's space; -1 for none.
  int pageAndPoint(const QPoint& viewportPoint, bool nearest, QPointF* pagePoint = nullptr) const;

  // The widget stays over the rectangle of the page's display space, enlarged by outset,
  // as long as it is a child of the viewport; hidden while the page is not laid out.
  void anchorOverlay(QWidget* widget, int page, const QRectF& displayRect, const QMarginsF& outset);
  void relayoutOverlays();

  // Selection: words of one page or across pages, in reading order.
  void selectWords(int fromPage, int fromWord, int toPage, int toWord);
  void clearSelection();
  bool hasSelection() const { return selection_.has_value(); }
  // The selected words, a space where the text has one, a line break between lines.
  QString selectionString() const;
  // Runs of white space made one space, the ends trimmed; none without a selection.
  std::optional<QString> normalizedSelectionString() const;
  bool isCurrentSelectionEmpty() const;
  void copy() const;

  // The search highlight: every case-insensitive match of the search text of the library
  // window, recomputed when a document is set and at configuration.
  void handleSearchString();
  // For the window: a search text; none takes the one of the view's library window.
  void setSearchTextSource(std::function<QString()> source) { searchTextSource_ = std::move(source); }
  struct Highlight {
    int page = -1;
    QRectF displayRect;
  };
  const std::vector<Highlight>& highlightedSelections() const { return highlights_; }
  // The words of a page, read once.
  const std::vector<PdfWord>& words(int index) const;

  const PageBitmapCache& bitmapCache() const { return cache_; }
  // Whether the last paint drew every visible page from a bitmap of its scale.
  bool visiblePagesSharp() const { return lastPaintSharp_; }

  // The context menu for a press at the viewport point (vx_pdf_view_menu.cpp).
  std::unique_ptr<QMenu> menuForEvent(const QPoint& viewportPoint);
  // The page the context menu was opened on last; -1 when none was under it.
  int currentPageIndex() const { return currentPageIndex_; }
  // The append dialog and the alert (confirmation or failure) while they are open.
  QFileDialog* appendDialog() const;
  QMessageBox* alert() const;

 public Q_SLOTS:
  // The menu's actions on the hover state's document, also offered to the library window as
  // a supplemental target while the view is shown there. Value actions take the hover
  // state's current element; selection actions need a selection with text; page actions
  // work on the page of the last menu.
  void doSetAmount(QObject* sender);
  // From a menu item whose data is a rate: that rate's line becomes the amount and the tax
  // their sum. From anything else: the amount is the tax, without lines.
  void doSetTax(QObject* sender);
  void doSetDate(QObject* sender);
  void doCreateContact(QObject* sender);
  void doCreateReference(QObject* sender);
  void doCreateTitle(QObject* sender);
  void doCreateIBAN(QObject* sender);
  void doCreateNote(QObject* sender);
  void doCreatePayment(QObject* sender);
  void doPDFPageRotateLeft(QObject* sender);
  void doPDFPageRotateRight(QObject* sender);
  void doPDFPageRemove(QObject* sender);
  // A window-modal file dialog; the chosen file's pages are appended.
  void doPDFAppend(QObject* sender);
  // Asks first (window-modal); confirmed, the document loses its file and its original.
  void doPDFRemove(QObject* sender);

 Q_SIGNALS:
  void documentChanged();
  // The set of pages for which isPageVisible answers yes changed.
  void visiblePagesChanged();
  void scaleChanged();
  void selectionChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  struct WordRef {
    int page = -1;
    int index = -1;
    friend auto operator<=>(const WordRef&, const WordRef&) = default;
  };
  struct Anchored {
    QPointer<QWidget> widget;
    int page = -1;
    QRectF displayRect;
    QMarginsF outset;
  };
  void applyDisplayMode(DisplayMode mode);
  void applyAutoScales(bool autoScales);
  void applyScale(double scale, const QPoint& anchor);
  void relayout();
  std::vector<int> shownPages() const;
  QPointF scrollOffset() const;
  void updateCursor();
  void pageRendered(const PageBitmapKey& key, const QImage& image);
  // The bitmap wanted for the page at the device scale, and what of it must be there now.
  PageBitmapKey wantedKey(int index, double deviceScale, const QRectF& viewportRect, QRect* needed) const;
  std::optional<WordRef> wordAt(const QPoint& viewportPoint, bool nearest) const;
  // False when the page was drawn from a stand-in or not at all.
  bool paintPage(QPainter& painter, int index, double deviceScale, std::vector<PageBitmapKey>& wanted);
  QString currentSearchText() const;
  std::shared_ptr<DocumentSchema> shownDocument() const;
  std::vector<double> taxRates() const;
  void withSelection(const std::function<void(DocumentSchema&, const QString&)>& action);
  void showAlert(const QString& message);
  void rotateCurrentPage(Turn turn);

  QByteArray data_;
  std::shared_ptr<PdfDocument> document_;
  std::vector<PageTransform> pages_;
  std::unique_ptr<PageRenderer> renderer_;
  PageBitmapCache cache_{kCacheBytes};
  std::vector<PageBitmapKey> failed_;
  bool lastPaintSharp_ = false;
  QString emptyText_;

  DisplayMode mode_ = SinglePageContinuous;
  bool autoScales_ = true;
  double scale_ = 1.0;
  bool didInit_ = false;
  int spreadPage_ = 0;                  // non-continuous modes: first page shown
  std::vector<QRectF> layout_;          // per page, in content coordinates; empty when not shown
  QSizeF contentSize_;
  std::vector<int> lastShown_;
  std::vector<Anchored> anchored_;

  QPointer<PdfOverlayHover> hover_;
  mutable std::map<int, std::vector<PdfWord>> words_;
  std::optional<std::pair<WordRef, WordRef>> selection_;
  std::optional<WordRef> dragAnchor_;
  std::vector<Highlight> highlights_;
  std::function<QString()> searchTextSource_;
  int currentPageIndex_ = -1;
  QPointer<QWidget> targetWindow_;  // the library window the view is a supplemental target of
  QPointer<QFileDialog> appendDialog_;
  QPointer<QMessageBox> alert_;
};

}  // namespace qd

#endif  // QUILLDESK_INSPECTOR_PDFVIEW_VX_PDF_VIEW_H_
