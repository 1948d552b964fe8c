/*
 * Keeps a control and a property in step through a small helper object. bindProperty checks the
 * property, connects the control's own signal to write and the property's change signal to
 * refresh, then refreshes once to show the current value. Neither direction needs signal blocking,
 * because write skips a value the property already has.
 */
#include "settings/property_binding.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QPointer>
#include <QSpinBox>

namespace qd {
namespace {

// Child of the control; refresh() is the slot the property's change signal calls.
class PropertyBinding : public QObject {
  Q_OBJECT

 public:
  PropertyBinding(QWidget* control, QObject* object, QMetaProperty property)
      : QObject(control), control_(control), object_(object), property_(property) {}

  void write(const QVariant& value) {
    // The comparison ends the echo. If the object changes from 4 to 7, refresh sets the spin box
    // to 7, the box emits valueChanged, and write finds 7 already stored.
    if (object_ && property_.read(object_) != value) property_.write(object_, value);
  }

 public Q_SLOTS:
  void refresh() {
    if (!object_) return;
    const QVariant value = property_.read(object_);
    if (auto* button = qobject_cast<QAbstractButton*>(control_)) {
      button->setChecked(value.toBool());
    } else if (auto* spin = qobject_cast<QSpinBox*>(control_)) {
      spin->setValue(value.toInt());
    } else if (auto* line = qobject_cast<QLineEdit*>(control_)) {
      // Setting equal text would move the cursor to the end during typing.
      if (line->text() != value.toString()) line->setText(value.toString());
    } else if (auto* box = qobject_cast<QComboBox*>(control_)) {
      box->setCurrentIndex(value.toInt());
    }
  }

 private:
  QWidget* control_;
  QPointer<QObject> object_;
  QMetaProperty property_;
};

}  // namespace

bool bindProperty(QWidget* control, QObject* object, const char* name) {
  const QMetaObject* meta = object->metaObject();
  // An unknown name gives index -1 and so an invalid property, which the next test catches.
  const QMetaProperty property = meta->property(meta->indexOfProperty(name));
  if (!property.isValid() || !property.hasNotifySignal()) {
    qWarning("bindProperty: %s has no property %s with a change signal", meta->className(), name);
    return false;
  }
  auto* binding = new PropertyBinding(control, object, property);
  // A button that is not checkable matches no branch and ends at the warning.
  if (auto* button = qobject_cast<QAbstractButton*>(control); button && button->isCheckable()) {
    QObject::connect(button, &QAbstractButton::toggled, binding, [binding](bool on) { binding->write(on); });
  } else if (auto* spin = qobject_cast<QSpinBox*>(control)) {
    QObject::connect(spin, &QSpinBox::valueChanged, binding, [binding](int value) { binding->write(value); });
  } else if (auto* line = qobject_cast<QLineEdit*>(control)) {
    QObject::connect(line, &QLineEdit::textEdited, binding, [binding](const QString& text) { binding->write(text); });
  } else if (auto* box = qobject_cast<QComboBox*>(control)) {
    QObject::connect(box, &QComboBox::currentIndexChanged, binding, [binding](int index) { binding->write(index); });
  } else {
    qWarning("bindProperty: %s cannot show a property", control->metaObject()->className());
    // Otherwise the unused binding would stay a child of the control until that is deleted.
    delete binding;
    return false;
  }
  // The change signal is known only at run time as a QMetaMethod, so the slot is looked up by name
  // too; refresh must therefore remain a slot without parameters.
  const QMetaMethod refresh = binding->metaObject()->method(binding->metaObject()->indexOfSlot("refresh()"));
  QObject::connect(object, property.notifySignal(), binding, refresh);
  // A spin box needs its range before it is bound: setValue clamps to the range, and the clamped
  // number would be written to the property.
  binding->refresh();
  return true;
}

}  // namespace qd

#include "property_binding.moc"
