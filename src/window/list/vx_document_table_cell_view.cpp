/*
 * Paints a list row in layers: the style draws the background, the texts go over it, and the marks
 * come last, on top. paint() gets the state of the marks from marksForIndex(), which combines the
 * row's document with the list's current node, the payment setting and today's date. A row without
 * a document keeps its plain background. Several positions are measured from the bottom edge of
 * the cell, so the layout relies on the fixed row height that sizeHint() reports.
 */
#include "window/list/vx_document_table_cell_view.h"

#include "library/vx_ledra_library.h"
#include "model/document_display_values.h"
#include "model/settings_schema.h"
#include "platform/kit/dates.h"
#include "uikit/localize.h"
#include "uikit/named_icon.h"
#include "window/list/vx_document_list_view_controller.h"

#include <QPainter>

namespace qd {

namespace {

// Matches the exact resource name; a name not listed here gets the blue at the end, so a new mark
// still shows as a visible disc.
QColor markColor(const QString& image) {
  if (image == QStringLiteral("ListUnpaidRed")) return QColor(0xd9, 0x36, 0x2b);
  if (image == QStringLiteral("ListUnpaidOrange")) return QColor(0xf0, 0x8a, 0x00);
  if (image == QStringLiteral("ListDuplicate")) return QColor(0x8e, 0x44, 0xad);
  if (image == QStringLiteral("ListUnconfirmed")) return QColor(0xe6, 0x7e, 0x22);
  return QColor(0x3b, 0x82, 0xf6);
}

// The named image when the resources have it; else a coloured disc with the mark's letter.
void drawMark(QPainter* painter, const QRect& cell, const Mark& mark, const QString& fallbackText,
              const QColor& fallbackColor) {
  if (!mark.shown) return;
  const int size = VXDocumentTableCellView::kMarkSize;
  // mark.y is the gap below the mark. QRect::bottom() is the last pixel inside the rectangle,
  // hence the + 1: for a cell at top 0 with height 48 and y 9, the box starts at 47 + 1 - 9 - 14 =
  // 25 and its last row is 38.
  const QRect box(cell.left() + 7, cell.bottom() + 1 - mark.y - size, size, size);
  const QIcon icon = mark.image.isEmpty() ? QIcon() : namedIcon(mark.image);
  if (!icon.isNull()) {
    icon.paint(painter, box);
    return;
  }
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(Qt::NoPen);
  // fallbackColor counts only for a mark that names no image; a named image that could not be
  // loaded takes its colour from markColor().
  painter->setBrush(mark.image.isEmpty() ? fallbackColor : markColor(mark.image));
  painter->drawEllipse(box);
  painter->setPen(Qt::white);
  QFont font = painter->font();
  font.setPixelSize(10);
  font.setBold(true);
  painter->setFont(font);
  painter->drawText(box, Qt::AlignCenter, fallbackText);
  painter->restore();
}

}  // namespace

VXDocumentTableCellView::VXDocumentTableCellView(VXDocumentListViewController* delegate, QObject* parent)
    : QStyledItemDelegate(parent), delegate_(delegate) {}

// Returns nullopt when the row holds no document. A missing list controller, node, library or
// settings object is no failure: the node's uid is then passed as nullopt, or payment display
// counts as off.
std::optional<CellMarks> VXDocumentTableCellView::marksForIndex(const QModelIndex& index) const {
  const DocumentPtr document = index.data(DocumentListModel::DocumentRole).value<DocumentPtr>();
  if (!document) return std::nullopt;
  const TreeObjectPtr node = delegate_ ? delegate_->treeObject() : nullptr;
  std::shared_ptr<VXLedraLibrary> library = VXLedraLibrary::currentLibrary();
  std::shared_ptr<SettingsSchema> settings = library && library->moc() ? library->settingsSynced() : nullptr;
  const bool showPayment = settings && settings->flag(QStringLiteral("sShowPayment"));
  return marksFor(markValuesOf(*document), node ? node->uid() : std::nullopt, showPayment, Clock::now().date());
}

// Keeps the style's width but fixes the height, because the text lines in paint() are placed for
// 48 pixels.
QSize VXDocumentTableCellView::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  return QSize(QStyledItemDelegate::sizeHint(option, index).width(), kRowHeight);
}

void VXDocumentTableCellView::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
  // Only the row's background comes from the style; the texts and marks are drawn below. The
  // model's display text is not asked for: it is the contact title, a fetch, read once below.
  QStyleOptionViewItem background = option;
  background.index = index;
  // The style is taken from option.widget, so the option must come from a view that has set it.
  option.widget->style()->drawControl(QStyle::CE_ItemViewItem, &background, painter, option.widget);
  const DocumentPtr document = index.data(DocumentListModel::DocumentRole).value<DocumentPtr>();
  const std::optional<CellMarks> marks = marksForIndex(index);
  if (!document || !marks) return;
  const QRect cell = option.rect;
  const bool selected = option.state & QStyle::State_Selected;
  painter->save();
  painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
  // Upper line: date and amount; lower line (y 9 from the bottom, 17 high): the provider.
  const QRect upper(cell.left() + 28, cell.top() + 4, cell.width() - 40, 17);
  painter->drawText(upper, Qt::AlignLeft | Qt::AlignVCenter, dateString(*document));
  painter->drawText(upper, Qt::AlignRight | Qt::AlignVCenter, grossWithAllCurrenciesString(*document).value_or(QString()));
  // In a 48 pixel row at top 0 this starts at 47 + 1 - 26 = 22, just below the upper line, which
  // covers 4 to 20. The width inset comes from the marks, so the elided text leaves them room.
  const QRect provider(cell.left() + 28, cell.bottom() + 1 - 9 - 17, cell.width() - marks->providerWidthInset, 17);
  QString line = document->qyContactTitle().value_or(document->text(QStringLiteral("title")).value_or(QString()));
  painter->drawText(provider, Qt::AlignLeft | Qt::AlignVCenter,
                    painter->fontMetrics().elidedText(line, Qt::ElideRight, provider.width()));
  if (marks->dueDays) {
    const QRect due(cell.left() + 2, cell.bottom() + 1 - 10 - 14, 24, 14);
    painter->drawText(due, Qt::AlignCenter, localize(QStringLiteral("%d")).replace(QStringLiteral("%d"), QString::number(*marks->dueDays)));
  }
  painter->restore();
  // Drawn after restore(), so the text pen is gone; drawMark() saves and restores its own painter
  // state.
  drawMark(painter, cell, marks->star, QStringLiteral("★"), QColor(0xf5, 0xb7, 0x01));
  drawMark(painter, cell, marks->attention, QStringLiteral("!"), QColor());
  drawMark(painter, cell, marks->unpaid, QStringLiteral("€"), QColor());
}

}  // namespace qd
