/*
 * Draws a two-state button from layers that hold its colours, images, text and frames. Mouse
 * handlers and setters end in a change of the checked state or of a layer; toggled() leads to
 * animateColor(), which gives the layers their new target colours, and paintEvent() draws whatever
 * values the layers present at that moment. Geometry takes a separate path: title, font, image,
 * position and size changes all pass through positionTitleAndImage(). Many settings live both in a
 * field and in a layer, and the two have to be changed together.
 */
#include "uikit/flat_button.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "uikit/image_drawing.h"
#include "uikit/view_alpha.h"

namespace qd {

namespace {

const QByteArray kBackgroundColor = QByteArrayLiteral("backgroundColor");
const QByteArray kBorderColor = QByteArrayLiteral("borderColor");
const QByteArray kShadowColor = QByteArrayLiteral("shadowColor");
const QByteArray kForegroundColor = QByteArrayLiteral("foregroundColor");

// Transparent but valid, unlike a default QColor, so the colour animations can use it as an end
// point.
const QColor kClear(0, 0, 0, 0);

// The size in logical units: 64 pixels at a device pixel ratio of 2 give 32.
QSizeF imageSize(const QImage& image) { return QSizeF(image.size()) / image.devicePixelRatio(); }

// A soft copy of the image: shrunk by the radius and enlarged again, smoothly both times.
QImage blurred(const QImage& image, double radius) {
  // A radius of up to 2 gives factor 1 and no shrinking; a radius of 8 gives 4, so 100 by 40
  // pixels go down to 25 by 10 and back up.
  const double factor = std::max(1.0, radius / 2);
  // At least one pixel a side must remain, because scaling to an empty size yields a null image.
  const QSize small = (QSizeF(image.size()) / factor).toSize().expandedTo(QSize(1, 1));
  QImage soft = image.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                   .scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  soft.setDevicePixelRatio(image.devicePixelRatio());
  return soft;
}

// The layer's background colour is the tint and its mask the shape. A fully transparent tint draws
// nothing, which is how the icon of the other state disappears after a cross-fade.
void paintIcon(QPainter& painter, const FlatLayer& layer) {
  const QColor colour = layer.presentedValue(kBackgroundColor);
  if (layer.mask.isNull() || !colour.isValid() || colour.alpha() == 0) return;
  painter.save();
  if (layer.masksToBounds) painter.setClipRect(layer.frame);
  painter.drawImage(layer.frame.topLeft(), imageWithColor(layer.mask, colour, QString()));
  painter.restore();
}

void paintTitle(QPainter& painter, const FlatLayer& layer) {
  const QColor colour = layer.presentedValue(kForegroundColor);
  if (layer.text.isEmpty() || !colour.isValid()) return;
  painter.setFont(layer.font);
  painter.setPen(colour);
  painter.drawText(layer.frame, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, layer.text);
}

}  // namespace

FlatButton::FlatButton(QWidget* parent)
    : QAbstractButton(parent),
      backingLayer_(new FlatLayer(this)),
      containerLayer_(new FlatLayer(this)),
      iconLayer_(new FlatLayer(this)),
      alternateIconLayer_(new FlatLayer(this)),
      titleLayer_(new FlatLayer(this)) {
  // The state is the checked state; every change of it, however made, brings its colours.
  setCheckable(true);
  // Neither a click nor Tab gives the button the focus, so pressing it leaves the focus where it
  // was.
  setFocusPolicy(Qt::NoFocus);
  connect(this, &QAbstractButton::toggled, this, [this](bool on) { animateColor(on); });
  setup();
}

void FlatButton::setup() {
  // Until colours are applied the layers keep what a fresh layer has: no background, a black
  // border and shadow, white text.
  backingLayer_->setValue(kBorderColor, Qt::black);
  titleLayer_->setValue(kForegroundColor, Qt::white);
  backingLayer_->masksToBounds = false;
  backingLayer_->cornerRadius = 4;
  backingLayer_->borderWidth = 1;
  containerLayer_->masksToBounds = false;
  iconLayer_->masksToBounds = true;
  alternateIconLayer_->masksToBounds = true;
  containerLayer_->shadowOffset = QPointF(0, 0);
  containerLayer_->setValue(kShadowColor, kClear);
  containerLayer_->frame = QRectF(0, 0, width(), height());
  containerLayer_->sublayers = {iconLayer_, alternateIconLayer_, titleLayer_};
  backingLayer_->sublayers = {containerLayer_};
  setupTitle();
  setupImage();
}

// Copies text and font into the title layer, which is what gets painted and does not follow the
// widget by itself. It has to run after either of them changes.
void FlatButton::setupTitle() {
  titleLayer_->text = text();
  titleLayer_->font = font();
  positionTitleAndImage();
}

// Recomputes the frames from the current size, title and icon. Both icon layers get the same
// origin and the main icon's size, so the two images lie on top of each other while they
// cross-fade.
void FlatButton::positionTitleAndImage() {
  // QSizeF() is the invalid size, -1 by -1, not 0 by 0. The title frame made from it is never
  // drawn, because paintTitle() skips empty text.
  const QSizeF titleSize =
      text().isEmpty() ? QSizeF() : QFontMetricsF(font()).size(Qt::TextSingleLine, text());
  const QRectF iconFrame = iconLayer_->frame;
  const FlatButtonPlacement placement =
      flatButtonPlacement(imagePosition_, QSizeF(size()), iconFrame.size(), iconFrame.topLeft(), titleSize);
  iconLayer_->frame = QRectF(placement.icon, iconFrame.size());
  alternateIconLayer_->frame = QRectF(placement.icon, iconFrame.size());
  titleLayer_->frame = QRectF(placement.title, titleSize);
  update();
}

// Does nothing without a main image: an alternate image set first waits in its field until
// setImage() comes through here again. The frames start at the origin with the image's logical
// size, and positionTitleAndImage() then places them.
void FlatButton::setupImage() {
  if (image_.isNull()) return;
  iconLayer_->mask = image_;
  iconLayer_->frame = QRectF(QPointF(0, 0), imageSize(image_));
  if (!alternateImage_.isNull()) {
    alternateIconLayer_->mask = alternateImage_;
    alternateIconLayer_->frame = QRectF(QPointF(0, 0), imageSize(alternateImage_));
  }
  positionTitleAndImage();
}

void FlatButton::removeAnimations() {
  backingLayer_->removeAllAnimations();
  for (FlatLayer* sublayer : backingLayer_->sublayers) sublayer->removeAllAnimations();
}

void FlatButton::animateColor(bool on) {
  removeAnimations();
  const double duration = on ? onAnimationDuration_ : offAnimationDuration_;
  backingLayer_->animate(on ? activeButtonColor_ : buttonColor_, kBackgroundColor, duration);
  backingLayer_->animate(on ? activeBorderColor_ : borderColor_, kBorderColor, duration);
  // The title colour switches at once; the other colours run over the duration.
  titleLayer_->setValue(kForegroundColor, on ? activeTextColor_ : textColor_);
  // With an alternate image the two icons cross-fade, one going to clear while the other takes its
  // tint. Without one, the single icon only changes its tint.
  if (!alternateImage_.isNull()) {
    iconLayer_->animate(on ? kClear : iconColor_, kBackgroundColor, duration);
    alternateIconLayer_->animate(on ? activeIconColor_ : kClear, kBackgroundColor, duration);
  } else {
    iconLayer_->animate(on ? activeIconColor_ : iconColor_, kBackgroundColor, duration);
  }
  // The glow belongs to the on state: towards off its colour fades to clear.
  if (glowRadius_ > 0 && glowOpacity_ > 0)
    containerLayer_->animate(on ? activeIconColor_ : kClear, kShadowColor, duration);
  update();
}

void FlatButton::setOn(bool on) {
  if (isChecked() == on) return;
  setChecked(on);  // toggled() animates the colours
}

// field refers to one of the colour members and must be stored first, because applyColours() reads
// the members again.
void FlatButton::setColour(QColor& field, const QColor& colour) {
  field = colour;
  applyColours();
}

void FlatButton::setMomentary(bool momentary) {
  momentary_ = momentary;
  applyColours();
}

void FlatButton::setGlowRadius(double radius) {
  // The field decides in animateColor() whether the glow colour is animated, while the layer's
  // copy is what painting reads.
  glowRadius_ = radius;
  containerLayer_->shadowRadius = radius;
  applyColours();
}

void FlatButton::setGlowOpacity(float opacity) {
  glowOpacity_ = opacity;
  containerLayer_->shadowOpacity = opacity;
  applyColours();
}

void FlatButton::setCornerRadius(double radius) {
  cornerRadius_ = radius;
  backingLayer_->cornerRadius = radius;
  update();
}

void FlatButton::setBorderWidth(double width) {
  borderWidth_ = width;
  backingLayer_->borderWidth = width;
  update();
}

void FlatButton::setTitle(const QString& title) {
  // QAbstractButton::setText() is not virtual and knows nothing of titleLayer_, hence the
  // setupTitle() call after it.
  setText(title);
  setupTitle();
}

void FlatButton::setImage(const QImage& image) {
  image_ = image;
  setupImage();
}

void FlatButton::setAlternateImage(const QImage& image) {
  alternateImage_ = image;
  setupImage();
}

void FlatButton::setImagePosition(ImagePosition position) {
  imagePosition_ = position;
  positionTitleAndImage();
}

void FlatButton::setImagePositionNumber(int number) {
  // Relies on NoImage and ImageTrailing being the lowest and highest numbers of the enumeration,
  // without gaps between them.
  const bool known = number >= int(ImagePosition::NoImage) && number <= int(ImagePosition::ImageTrailing);
  setImagePosition(known ? ImagePosition(number) : ImagePosition::NoImage);
}

void FlatButton::resizeEvent(QResizeEvent* event) {
  QAbstractButton::resizeEvent(event);
  positionTitleAndImage();
}

void FlatButton::changeEvent(QEvent* event) {
  QAbstractButton::changeEvent(event);
  if (event->type() == QEvent::FontChange) setupTitle();
  if (event->type() == QEvent::EnabledChange) {
    setAlphaValue(this, isEnabled() ? 1.0 : 0.5);
    // Clicks on a disabled button reach the view below it.
    setAttribute(Qt::WA_TransparentForMouseEvents, !isEnabled());
  }
}

// The base class handler is not called, as its own click handling would toggle the checkable
// button a second time. Marking the pointer as inside keeps the first move within the button from
// counting as an entry.
void FlatButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !isEnabled()) return;
  mouseDown_ = true;
  pointerInside_ = true;
  toggle();
}

void FlatButton::mouseMoveEvent(QMouseEvent* event) {
  // While a button is held the widget has the mouse grabbed, so crossing the edge shows up in the
  // move positions rather than as a leave event.
  pointerMoved(rect().contains(event->position().toPoint()));
}

void FlatButton::enterEvent(QEnterEvent*) { pointerMoved(true); }

void FlatButton::leaveEvent(QEvent*) { pointerMoved(false); }

void FlatButton::pointerMoved(bool inside) {
  // Moves and enter or leave events can report the same crossing; without this test one crossing
  // could toggle twice.
  if (inside == pointerInside_) return;
  pointerInside_ = inside;
  if (inside) {
    mouseEntered();
  } else {
    mouseExited();
  }
}

void FlatButton::mouseEntered() {
  if (mouseDown_) toggle();
}

void FlatButton::mouseExited() {
  if (!mouseDown_) return;
  // Toggling comes before the press is dropped, so code connected to toggled() still sees
  // isMouseDown() as true here; on release it sees false.
  toggle();
  mouseDown_ = false;
}

void FlatButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !mouseDown_) return;
  mouseDown_ = false;
  // Toggling back comes before the signal: a momentary button that was off goes on at the press,
  // off here, and emits clicked(false), while a lasting one emits clicked(true).
  if (momentary_) toggle();
  Q_EMIT clicked(isChecked());
}

void FlatButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const FlatLayer& backing = *backingLayer_;
  const QRectF bounds(rect());
  // The border lies inside the bounds, as a layer's border does.
  const double inset = backing.borderWidth / 2;
  // A pen covers half its width on each side of the path: with width 1 the path runs 0.5 inside
  // the edge and the stroke covers 0 to 1.
  const QRectF outline = bounds.adjusted(inset, inset, -inset, -inset);
  QPainterPath shape;
  shape.addRoundedRect(outline, backing.cornerRadius, backing.cornerRadius);
  const QColor fill = backing.presentedValue(kBackgroundColor);
  if (fill.isValid()) painter.fillPath(shape, fill);
  const QColor border = backing.presentedValue(kBorderColor);
  if (backing.borderWidth > 0 && border.isValid())
    painter.strokePath(shape, QPen(border, backing.borderWidth));
  paintLayerContents(painter);
}

void FlatButton::paintLayerContents(QPainter& painter) const {
  const FlatLayer& container = *containerLayer_;
  const QColor glow = container.presentedValue(kShadowColor);
  if (container.shadowRadius > 0 && container.shadowOpacity > 0 && glow.isValid() && glow.alpha() > 0) {
    // The glow is the shape of icon and title in the shadow colour, blurred, below them.
    const qreal ratio = devicePixelRatioF();
    // Allocated in device pixels, while the ratio set next lets the helpers draw in the same
    // logical coordinates as on the widget. A new QImage is uninitialised, so it must be cleared
    // before drawing.
    QImage shape(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    shape.setDevicePixelRatio(ratio);
    shape.fill(Qt::transparent);
    {
      // The block ends this painter before the image is read for blurring.
      QPainter shapePainter(&shape);
      paintIcon(shapePainter, *iconLayer_);
      paintIcon(shapePainter, *alternateIconLayer_);
      paintTitle(shapePainter, *titleLayer_);
      // SourceIn keeps the fill only where something was drawn, scaled by its alpha, so icons and
      // title all turn into the glow colour.
      shapePainter.setCompositionMode(QPainter::CompositionMode_SourceIn);
      shapePainter.fillRect(QRectF(QPointF(0, 0), QSizeF(size())), glow);
    }
    painter.save();
    painter.setOpacity(container.shadowOpacity);
    // blurred() counts in device pixels, hence the ratio: radius 4 at ratio 2 becomes 8.
    painter.drawImage(container.shadowOffset, blurred(shape, container.shadowRadius * ratio));
    painter.restore();
  }
  // The sharp contents are drawn last, over the glow and at full painter opacity.
  paintIcon(painter, *iconLayer_);
  paintIcon(painter, *alternateIconLayer_);
  paintTitle(painter, *titleLayer_);
}

}  // namespace qd
