/*
 * Turns the dynamic properties a form sets into view state: event recognises the change,
 * applyFormKey finds the handler for the key, and the handler stores the value or hands it to a
 * setter. paintEvent works from the stored colour and radius alone. Resizing and hosting share
 * laidOutSize_, the size from which the next resize moves the children, so code that places a
 * child itself has to keep it up to date.
 */
#include "uikit/vx_view.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>

#include "uikit/autoresizing.h"
#include "uikit/form_keys.h"
#include "uikit/localize.h"
#include "uikit/view_alpha.h"
#include "uikit/view_geometry.h"
#include "uikit/vx_menu_delegate.h"
#include "uikit/vx_view_controller.h"

namespace qd {

namespace {

// Gives 0 to 15 for a digit of either case and -1 for anything else, which colorFromHexString
// turns into an invalid colour.
int hexDigit(QChar c) {
  if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) return c.unicode() - '0';
  if (c >= QLatin1Char('a') && c <= QLatin1Char('f')) return c.unicode() - 'a' + 10;
  if (c >= QLatin1Char('A') && c <= QLatin1Char('F')) return c.unicode() - 'A' + 10;
  return -1;
}

}  // namespace

VXView::VXView(QWidget* parent) : QWidget(parent), laidOutSize_(size()) {}

VXView::~VXView() = default;

std::optional<QString> VXView::normalizeColorHexString(const QString& text) {
  QString digits = text.trimmed();
  if (digits.startsWith(QLatin1Char('#'))) digits.remove(0, 1);
  if (digits.size() == 3)
    digits = QString(digits[0]).repeated(2) + QString(digits[1]).repeated(2) + QString(digits[2]).repeated(2);
  // Only the length is checked: "xyz" passes as "xxyyzz" and its characters are refused later, in
  // colorFromHexString, while "#abcd" fails here.
  if (digits.size() != 6) return std::nullopt;
  return digits;
}

QColor VXView::colorFromHexString(const QString& text, double alpha) {
  const std::optional<QString> digits = normalizeColorHexString(text);
  if (!digits || digits->isEmpty()) return QColor::fromRgbF(0, 0, 0, float(alpha));
  float components[3];
  // Each pair of digits makes one component from 0 to 1. For "a7f", normalised to "aa77ff", the
  // pairs give 170, 119 and 255, divided by 255.
  for (int pair = 0; pair < 3; ++pair) {
    const int high = hexDigit(digits->at(2 * pair));
    const int low = hexDigit(digits->at(2 * pair + 1));
    if (high < 0 || low < 0) return QColor();
    components[pair] = float(high * 16 + low) / 255.0f;
  }
  return QColor::fromRgbF(components[0], components[1], components[2], float(alpha));
}

void VXView::setBackgroundColor(const QColor& colour) {
  backgroundColor_ = colour;
  update();
}

void VXView::setCornerRadius(double radius) {
  cornerRadius_ = radius;
  update();
}

bool VXView::event(QEvent* event) {
  const QByteArray key = setDynamicPropertyName(this, event);
  if (!key.isEmpty()) applyFormKey(key, property(key.constData()));
  return QWidget::event(event);
}

void VXView::applyFormKey(const QByteArray& key, const QVariant& value) {
  // Names within one entry are aliases. Keys act in the order they are set: "prefix" raises the
  // localise flag, and a later "localize" of false lowers it again.
  const FormKeyHandler handlers[] = {
      {{QStringLiteral("localize")}, [this](const QVariant& v) { localize_ = v.toBool(); }},
      {{QStringLiteral("localizeprefix"), QStringLiteral("prefix")},
       [this](const QVariant& v) {
         localizationPrefix_ = v.toString();
         localize_ = true;
       }},
      {{QStringLiteral("color"), QStringLiteral("bgcolor"), QStringLiteral("background"),
        QStringLiteral("bg"), QStringLiteral("backgroundcolor")},
       [this](const QVariant& v) { applyColorValue(v); }},
      {{QStringLiteral("opaque")},
       [this](const QVariant& v) {
         opaque_ = v.toBool();
         Q_EMIT opaqueChanged(opaque_);
       }},
      {{QStringLiteral("alpha")},
       [this](const QVariant& v) {
         setAlphaValue(this, v.toDouble());
         update();
       }},
      {{QStringLiteral("border")}, [this](const QVariant& v) { applyBorderList(v.toString()); }},
      {{QStringLiteral("corner"), QStringLiteral("cornerradius")},
       [this](const QVariant& v) { cornerRadius_ = double(v.toFloat()); }},
  };
  handleFormKey(key, value, handlers);
}

// A colour value keeps its own alpha; values that are neither colour nor text leave the background
// as it is.
void VXView::applyColorValue(const QVariant& value) {
  if (value.typeId() == QMetaType::QColor) {
    setBackgroundColor(value.value<QColor>());
  } else if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray) {
    // A text takes the alpha the view has now, so an earlier "alpha" key tints the colour too.
    setBackgroundColor(colorFromHexString(value.toString(), alphaValue(this)));
  }
}

// Edges are only switched on here, so "top" followed by "left, bottom" leaves three edges set.
// Names match in lower case only, and unknown ones are skipped.
void VXView::applyBorderList(const QString& list) {
  for (const QString& item : list.split(QLatin1Char(','))) {
    const QString edge = item.trimmed();
    if (edge == QLatin1String("top")) borders_.top = true;
    if (edge == QLatin1String("bottom")) borders_.bottom = true;
    if (edge == QLatin1String("left")) borders_.left = true;
    if (edge == QLatin1String("right")) borders_.right = true;
  }
  update();
}

void VXView::awakeFromForm() { localize(this); }

void VXView::paintEvent(QPaintEvent*) {
  if (!backgroundColor_.isValid()) return;
  QPainter painter(this);
  if (cornerRadius_ == 0) {
    painter.fillRect(rect(), backgroundColor_);
    return;
  }
  // Filling the rounded shape antialiased gives the rounded clip's result with smooth edges.
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), cornerRadius_, cornerRadius_);
  painter.fillPath(shape, backgroundColor_);
}

void VXView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Not the event's old size: a hidden widget gets one event, without an old size, when shown.
  autoresizeChildren(this, laidOutSize_);
  // Recorded after the children have moved, because autoresizeChildren needs the earlier size. A
  // view laid out at 100 wide and resized to 200 and then 300 while hidden hands over 100 when it
  // is shown.
  laidOutSize_ = size();
}

VXMenuDelegate* VXView::menuDelegate() const {
  // A QObject delegate that has gone is no delegate any more.
  if (delegateIsObject_ && !menuDelegateObject_) return nullptr;
  return menuDelegate_;
}

void VXView::setMenuDelegate(VXMenuDelegate* delegate) {
  menuDelegate_ = delegate;
  menuDelegateObject_ = dynamic_cast<QObject*>(delegate);
  // The flag tells a QObject delegate that has been destroyed from one that never was a QObject,
  // since the QPointer is null in both cases. A delegate of the second kind cannot be watched, so
  // it must be unset before it dies.
  delegateIsObject_ = menuDelegateObject_ != nullptr;
}

QMenu* VXView::menu() const { return menu_; }

// The previous menu is forgotten, not deleted.
void VXView::setMenu(QMenu* menu) { menu_ = menu; }

void VXView::contextMenuEvent(QContextMenuEvent* event) {
  VXMenuDelegate* delegate = menuDelegate();
  // A null answer clears the menu too, and the click then goes to the base class, which lets it
  // travel on to the parent.
  if (delegate) setMenu(delegate->menuForView(this, event));
  if (!menu_) return QWidget::contextMenuEvent(event);
  // exec runs a nested event loop in which the menu may be deleted; the QPointer notices this, and
  // didCloseMenu is then not called.
  QPointer<QMenu> shown = menu_;
  shown->exec(event->globalPos());
  if (delegate && shown && menuDelegate()) delegate->didCloseMenu(shown, event);
  event->accept();
}

VXViewController* VXView::viewController() const { return viewController_; }

void VXView::setViewController(VXViewController* controller) {
  if (controller == viewController_) return;
  if (viewController_) viewController_->setRepresentedObject(QVariant());
  view::removeAllSubviews(this);
  viewController_ = controller;
  if (!controller) return;
  QWidget* hosted = controller->view();
  hosted->setParent(this);
  hosted->setGeometry(rect());
  // The hosted view already fits the present size. If a hidden view had grown from 100 to 300
  // wide, keeping 100 here would stretch the child by another 200 at the next resize event.
  laidOutSize_ = size();
  view::setStretch(hosted, true);
  // setParent hides a widget, so it has to be shown again explicitly.
  hosted->show();
}

}  // namespace qd
