/*
 * Maps three exclusive buttons to the document's kind and back. A click goes through segmentChosen
 * to setSegmentValue(), which writes the document, and refresh() then reads the kind back into the
 * buttons and the title. Changes made elsewhere reach refresh() through the observer. Sizes, texts
 * and icons are set apart from this in layoutControl(), at load and at each resize of the view.
 */
#include "inspector/panels/vx_info_in_out_doc.h"

#include "ui_vx_info_in_out_doc.h"
#include "uikit/image_drawing.h"
#include "uikit/localize.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

// Stays outside the namespace because Q_INIT_RESOURCE declares a function that has to be found in
// the global one.
static void initInspectorIcons() { Q_INIT_RESOURCE(inspector_icons); }

namespace qd {

namespace {

constexpr int kControlInset = 30;
constexpr int kIconSize = 16;

struct Segment {
  const char* icon;
  const char* toolTip;
};

// The position is the segment's number everywhere: the button's id in the group, the value from
// segmentValue() and the case in segmentColour().
constexpr Segment kSegments[VXInfoInOutDocSegmented::kSegments] = {
    {"debit", "inout.debit"}, {"credit", "inout.credit"}, {"document", "inout.document"}};

QColor segmentColour(int index) {
  switch (index) {
    case 0:
      return QColor::fromRgbF(0.7743f, 0.0f, 0.0529f);
    case 1:
      return QColor::fromRgbF(0.4223f, 0.8185f, 0.0f);
    default:
      return QApplication::palette().color(QPalette::Highlight);
  }
}

QIcon segmentIcon(int index, qreal devicePixelRatio) {
  initInspectorIcons();
  const QString name = QString::fromLatin1(kSegments[index].icon);
  QSvgRenderer renderer(QStringLiteral(":/inspector/icons/%1.svg").arg(name));
  // Drawn in device pixels to stay sharp: at a ratio of 2 the image is 32 pixels wide, and the
  // ratio set on the tinted image brings it back to 16 points.
  QImage image(QSize(kIconSize, kIconSize) * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  renderer.render(&painter);
  // The painter has to finish before the image is read for tinting.
  painter.end();
  QImage tinted = imageWithColor(image, segmentColour(index), QStringLiteral("inout.") + name);
  tinted.setDevicePixelRatio(devicePixelRatio);
  return QIcon(QPixmap::fromImage(tinted));
}

}  // namespace

VXInfoInOutDocSegmented::VXInfoInOutDocSegmented(QWidget* parent) : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  group_.setExclusive(true);
  for (int index = 0; index < kSegments; ++index) {
    auto* button = new QToolButton(this);
    button->setCheckable(true);
    button->setObjectName(QStringLiteral("segment%1").arg(index));
    group_.addButton(button, index);
    layout->addWidget(button);
    buttons_[size_t(index)] = button;
  }
  // Takes the pixels that rounding down the button widths leaves over, so the buttons stay
  // together at the left.
  layout->addStretch();
  // idClicked comes from clicks and not from setChecked(), so refresh() can select a button
  // without writing to the document again.
  connect(&group_, &QButtonGroup::idClicked, this, &VXInfoInOutDocSegmented::segmentChosen);
}

void VXInfoInOutDocSegmented::setSelectedSegment(int index) {
  // An index without a button gives nullptr and leaves the selection alone.
  if (QAbstractButton* button = group_.button(index)) button->setChecked(true);
}

VXInfoInOutDoc::VXInfoInOutDoc(QObject* parent) : VXInfoPanel(parent) {}
VXInfoInOutDoc::~VXInfoInOutDoc() = default;

QWidget* VXInfoInOutDoc::loadView() { return loadForm(ui_); }

VXInfoInOutDocSegmented* VXInfoInOutDoc::segmented() const { return ui_ ? ui_->segmented : nullptr; }
QLabel* VXInfoInOutDoc::titleLabel() const { return ui_ ? ui_->titleLabel : nullptr; }

void VXInfoInOutDoc::viewDidLoad() {
  VXInfoPanel::viewDidLoad();
  view()->installEventFilter(this);
  connect(ui_->segmented, &VXInfoInOutDocSegmented::segmentChosen, this, &VXInfoInOutDoc::setSegmentValue);
  layoutControl();
}

int VXInfoInOutDoc::segmentValue() const {
  // Without a document the panel shows the debit segment and its title.
  if (!document()) return 0;
  if (document()->qyIsDocument()) return 2;
  return document()->qyIsCredit() ? 1 : 0;
}

void VXInfoInOutDoc::setSegmentValue(int value) {
  if (!document()) return;
  if (value <= 1) document()->setQyIsCredit(value == 1);
  else document()->setQyIsDocument(true);
  // Reads the value back, so the buttons show what the document now holds.
  refresh();
}

QString VXInfoInOutDoc::segmentTitle() const {
  return localize(QString::fromLatin1(kSegments[segmentValue()].toolTip));
}

void VXInfoInOutDoc::documentDidChange() {
  observer_.setDocument(document());
  refresh();
}

void VXInfoInOutDoc::refresh() {
  ui_->segmented->setSelectedSegment(segmentValue());
  ui_->titleLabel->setText(segmentTitle());
}

bool VXInfoInOutDoc::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view() && event->type() == QEvent::Resize) layoutControl();
  return VXInfoPanel::eventFilter(watched, event);
}

void VXInfoInOutDoc::layoutControl() {
  const int width = view()->width() - kControlInset;
  ui_->segmented->setFixedWidth(int(std::ceil(double(width))));
  const qreal ratio = view()->devicePixelRatioF();
  for (int index = 0; index < VXInfoInOutDocSegmented::kSegments; ++index) {
    QToolButton* button = ui_->segmented->segment(index);
    // A panel 331 wide gives a control of 301 and three buttons of 100.
    button->setFixedWidth(int(std::floor(width / 3.0)));
    const QString text = localize(QString::fromLatin1(kSegments[index].toolTip));
    button->setToolTip(text);
    button->setAccessibleDescription(text);
    // Redrawn at each layout, which picks up the current pixel ratio and, for the third segment,
    // the highlight colour.
    button->setIcon(segmentIcon(index, ratio));
  }
}

}  // namespace qd
