/*
 * Ties form controls to stored preferences in both directions. bind() walks the widgets, lets
 * showValue put the stored value into each one, and then has bindWidget connect the signals. Both
 * functions choose by widget type, so a new kind of control needs a branch in each. The control's
 * signal writes to the defaults, and their changed signal leads back to showValue. The dump
 * functions at the end are separate from this and only read a store for the log.
 */
#include "uikit/shared_user_defaults_controller.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>
#include <QWidget>

#include "foundation/json.h"
#include "foundation/logger.h"
#include "foundation/recognition_defaults.h"
#include "platform/kit/user_defaults.h"
#include "platform/kit/value_text.h"

namespace qd {

namespace {

// The value of a Value as the combo box's item data, which comes from a form as text or number.
QVariant itemDataOf(const Value& value) {
  if (value.isInt()) return QVariant::fromValue(value.toInt());
  if (value.isDouble()) return value.toDouble();
  if (value.isBool()) return value.toBool();
  return value.toString();
}

// The counterpart of itemDataOf. Int and LongLong both become a 64-bit integer, so an item's 300
// is stored as a number whichever of the two the form produced; types not listed are stored as
// text.
Value valueOfItemData(const QVariant& data) {
  switch (data.typeId()) {
    case QMetaType::Bool:
      return Value(data.toBool());
    case QMetaType::Int:
    case QMetaType::LongLong:
      return Value(int64_t(data.toLongLong()));
    case QMetaType::Double:
      return Value(data.toDouble());
    default:
      return Value(data.toString());
  }
}

// One item with data is enough. Reading and storing both ask this function, so they agree on
// whether the preference holds item data or an index.
bool itemsCarryData(const QComboBox* box) {
  for (int i = 0; i < box->count(); ++i) {
    if (box->itemData(i).isValid()) return true;
  }
  return false;
}

// Shows the stored value in widget; false when the kind of widget cannot be bound.
bool showValue(QWidget* widget, const QString& key) {
  const UserDefaults& defaults = UserDefaults::standard();
  // A button that is not checkable matches no later branch either and ends in the false at the
  // bottom, so bindWidget never sees one.
  if (auto* button = qobject_cast<QAbstractButton*>(widget); button && button->isCheckable()) {
    button->setChecked(defaults.boolValue(key, recognitionFallback(key).toBool()));
  } else if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
    // With nothing stored, the value the form gave the spin box serves as the fallback and stays.
    // The box limits what it shows to its range: a stored 500 in a box for 0 to 100 appears as
    // 100.
    spin->setValue(int(defaults.intValue(key, spin->value())));
  } else if (auto* doubleSpin = qobject_cast<QDoubleSpinBox*>(widget)) {
    doubleSpin->setValue(defaults.doubleValue(key, doubleSpin->value()));
  } else if (auto* box = qobject_cast<QComboBox*>(widget)) {
    const Value value = defaults.value(key);
    if (itemsCarryData(box)) {
      const int index = box->findData(itemDataOf(value));
      // A stored value that matches no item leaves the current selection alone.
      if (index >= 0) box->setCurrentIndex(index);
    } else if (value.isInt()) {
      box->setCurrentIndex(int(value.toInt()));
    }
  } else if (auto* line = qobject_cast<QLineEdit*>(widget)) {
    const QString text = defaults.stringValue(key, recognitionFallback(key).toString());
    // Setting even the same text would move the cursor to the end and drop the undo history, which
    // would happen each time the field's own edit comes back through the changed signal.
    if (line->text() != text) line->setText(text);
  } else {
    return false;
  }
  return true;
}

}  // namespace

AppSharedUserDefaultsController::AppSharedUserDefaultsController(QObject* parent) : QObject(parent) {}

int AppSharedUserDefaultsController::bind(QWidget* root) {
  int bound = 0;
  QList<QWidget*> widgets = root->findChildren<QWidget*>();
  // findChildren leaves out the root itself, which may carry a key too.
  widgets.prepend(root);
  for (QWidget* widget : widgets) {
    const QString key = widget->property(kDefaultsKeyProperty).toString();
    if (key.isEmpty()) continue;
    // The value is shown before any signal is connected, so filling the form does not write to the
    // defaults, not even when a spin box limits the value to its range.
    if (!showValue(widget, key)) {
      LumoLogger::log().warn(QStringLiteral("A %1 cannot show the preference %2")
                                 .arg(QLatin1String(widget->metaObject()->className()), key));
      continue;
    }
    bindWidget(widget, key);
    ++bound;
  }
  return bound;
}

// Expects a widget that showValue accepted. The connections have this controller as context and
// end with it, so it must live as long as the form is to store changes. They are not checked for
// duplicates; bind a form once per controller.
void AppSharedUserDefaultsController::bindWidget(QWidget* widget, const QString& key) {
  UserDefaults& defaults = UserDefaults::standard();
  auto store = [key](const Value& value) { UserDefaults::standard().setValue(key, value); };
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    connect(button, &QAbstractButton::toggled, this, [store](bool on) { store(Value(on)); });
  } else if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
    connect(spin, &QSpinBox::valueChanged, this, [store](int value) { store(Value(int64_t(value))); });
  } else if (auto* doubleSpin = qobject_cast<QDoubleSpinBox*>(widget)) {
    connect(doubleSpin, &QDoubleSpinBox::valueChanged, this, [store](double value) { store(Value(value)); });
  } else if (auto* box = qobject_cast<QComboBox*>(widget)) {
    connect(box, &QComboBox::currentIndexChanged, this, [store, box](int index) {
      // An index of -1 means no current item, as after clearing the box, and must not overwrite
      // the preference.
      if (index < 0) return;
      // With item data the item's own value is stored; without it, choosing the third item stores
      // 2.
      store(itemsCarryData(box) ? valueOfItemData(box->itemData(index)) : Value(int64_t(index)));
    });
  } else if (auto* line = qobject_cast<QLineEdit*>(widget)) {
    // Stored when editing ends, not at every keystroke.
    connect(line, &QLineEdit::editingFinished, this, [store, line] { store(Value(line->text())); });
  }
  // A value stored elsewhere (another pane, a reset) shows at once; storing the same value again
  // emits nothing, so the two directions do not chase each other.
  QPointer<QWidget> guarded(widget);
  // This connection belongs to the controller and can outlive the widget, hence the guarded
  // pointer. The signal reports every key, so the others are filtered out here.
  connect(&defaults, &UserDefaults::changed, this, [guarded, key](const QString& changed) {
    if (guarded && changed == key) showValue(guarded, key);
  });
}

const QStringList& dumpedUserDefaultsKeys() {
  static const QStringList keys{QStringLiteral("AppUserDefaultsVersion"),
                                QStringLiteral("VisionLanguage"),
                                QStringLiteral("VisionBest"),
                                QStringLiteral("VisionLangCorrection"),
                                QStringLiteral("languages"),
                                QStringLiteral("OCREngine"),
                                QStringLiteral("SqueezeMode"),
                                QStringLiteral("InsertNewPagesOnTop"),
                                QStringLiteral("LimitPageSize"),
                                QStringLiteral("SaveAsPDFA"),
                                QStringLiteral("SaveAsPDFLinearized")};
  return keys;
}

void dumpUserDefaults(const UserDefaults& defaults) {
  for (const QString& key : dumpedUserDefaultsKeys()) {
    const Value value = defaults.value(key);
    // Texts and numbers as they are, lists and dictionaries as JSON.
    const QString text =
        value.isNone() ? QStringLiteral("nil") : toString(value).value_or(stableJSONString(value));
    // Both arguments are filled in together, so a "%1" or "%2" inside a stored text is logged as
    // it is.
    LumoLogger::log().info(QStringLiteral("  %1 = %2").arg(key, text));
  }
}

}  // namespace qd
