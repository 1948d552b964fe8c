// FlatLayer: one drawing layer of FlatButton, with colour properties that animate.
//
// A layer has a frame in its host widget's coordinates and named colour properties
// ("backgroundColor", "borderColor", "shadowColor", "foregroundColor"). Each property has its
// stored value, the value it ends at, and while an animation runs a presented value between
// the start and the stored value. An animation stays in place once it has finished, presenting
// its end value, until it is removed or replaced. An invalid colour stands for no colour.
// Main thread only.

#ifndef QUILLDESK_UIKIT_FLAT_LAYER_H_
#define QUILLDESK_UIKIT_FLAT_LAYER_H_

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QVariantAnimation>
#include <vector>

class QWidget;

namespace qd {

class FlatLayer : public QObject {
  Q_OBJECT

 public:
  // The host is repainted while animations run.
  explicit FlatLayer(QWidget* host);

  QRectF frame;
  double cornerRadius = 0;
  double borderWidth = 0;
  bool masksToBounds = false;
  double shadowRadius = 0;
  double shadowOpacity = 0;
  QPointF shadowOffset;
  QImage mask;  // drawn at the layer's origin; its opaque parts show the background colour
  QString text;
  QFont font;
  std::vector<FlatLayer*> sublayers;  // not owned

  // The stored value; invalid when the property has none.
  QColor value(const QByteArray& keyPath) const { return values_.value(keyPath); }
  bool hasValue(const QByteArray& keyPath) const { return values_.contains(keyPath); }
  void setValue(const QByteArray& keyPath, const QColor& colour) { values_.insert(keyPath, colour); }
  // What is drawn now: the running or finished animation's value, else the stored value.
  QColor presentedValue(const QByteArray& keyPath) const;

  // Animates the property from its stored value to colour over the duration and stores colour.
  // A colour equal to the stored one changes nothing, a running animation included. A duration
  // of 0 shows the colour at once, without an animation.
  void animate(const QColor& colour, const QByteArray& keyPath, double seconds);
  // The animation of the property, or nullptr.
  const QVariantAnimation* animation(const QByteArray& keyPath) const { return animations_.value(keyPath); }
  void removeAllAnimations();

 private:
  QPointer<QWidget> host_;
  QHash<QByteArray, QColor> values_;
  QHash<QByteArray, QVariantAnimation*> animations_;
};

}  // namespace qd

#endif  // QUILLDESK_UIKIT_FLAT_LAYER_H_
