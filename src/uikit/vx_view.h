// VXView: the base container widget of the application's forms.
//
// A form gives it a background colour, a corner radius and an alpha value through user-defined
// keys (dynamic properties, stdset="0"), which take effect as they are set, in the order the
// form lists them: an "alpha" listed before a colour text also sets that colour's alpha.
//
//   localize                                     boolean: the localise flag
//   localizeprefix, prefix                       text: the localisation prefix; sets the flag
//   color, bgcolor, background, bg,
//   backgroundcolor                              a colour, or a colour text (see colorFromHexString)
//   opaque                                       boolean: the opaque flag (opaqueChanged is emitted)
//   alpha                                        number: the alpha value of the view and its children
//   border                                       text: a comma-separated list of top, bottom, left, right
//   corner, cornerradius                         number: the corner radius
//
// Border edges, the opaque flag, the localise flag and the prefix are recorded only; nothing
// draws borders or applies the prefix. When its form is complete the view localises its texts
// and everything in it, whatever the localise flag says. It can host one view controller's
// view, and it asks its menu delegate for its context menu. Main thread only.

#ifndef QUILLDESK_UIKIT_VX_VIEW_H_
#define QUILLDESK_UIKIT_VX_VIEW_H_

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

#include "uikit/form_loading.h"

class QMenu;

namespace qd {

class VXMenuDelegate;
class VXViewController;

class VXView : public QWidget, public FormAwakening {
  Q_OBJECT

 public:
  struct Borders {
    bool top = false;
    bool left = false;
    bool right = false;
    bool bottom = false;
  };

  explicit VXView(QWidget* parent = nullptr);
  ~VXView() override;

  // Trims white space and one leading "#", doubles each digit of a three-digit text; the
  // six-character text, or nothing for any other length.
  static std::optional<QString> normalizeColorHexString(const QString& text);
  // The colour of a hexadecimal text ("#a7f", "aa77ff") with the given alpha. A text that does
  // not normalise, or normalises to nothing, gives black; a character that is no hexadecimal
  // digit gives an invalid colour (no colour at all).
  static QColor colorFromHexString(const QString& text, double alpha);

  // An invalid colour draws nothing.
  QColor backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(const QColor& colour);
  double cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(double radius);
  Borders borders() const { return borders_; }
  bool opaqueFlag() const { return opaque_; }
  bool localizeFlag() const { return localize_; }
  QString localizationPrefix() const { return localizationPrefix_; }
  void setLocalizationPrefix(const QString& prefix) { localizationPrefix_ = prefix; }

  // Hosts the controller's view as the only child, filling this view and following its size.
  // The controller is not owned; whoever sets it keeps it alive while it is shown. The previous
  // controller's represented object is cleared and its view taken out. nullptr empties the view.
  // In the responder chain the hosted controller is followed by this view's parent: the host
  // itself is left out.
  VXViewController* viewController() const;
  void setViewController(VXViewController* controller);

  // Not owned; held weakly when the delegate is a QObject.
  VXMenuDelegate* menuDelegate() const;
  void setMenuDelegate(VXMenuDelegate* delegate);
  // The context menu; the menu delegate replaces it on every context click.
  QMenu* menu() const;
  void setMenu(QMenu* menu);

  void awakeFromForm() override;

 Q_SIGNALS:
  void opaqueChanged(bool opaque);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void applyFormKey(const QByteArray& key, const QVariant& value);
  void applyColorValue(const QVariant& value);
  void applyBorderList(const QString& list);

  Borders borders_;
  double cornerRadius_ = 0;
  bool opaque_ = false;
  QColor backgroundColor_;
  bool localize_ = false;
  QString localizationPrefix_;
  QPointer<VXViewController> viewController_;
  VXMenuDelegate* menuDelegate_ = nullptr;
  QPointer<QObject> menuDelegateObject_;  // set when the delegate is a QObject
  bool delegateIsObject_ = false;
  QPointer<QMenu> menu_;
  QSize laidOutSize_;  // the size the children were last placed for
};

}  // namespace qd

#endif  // QUILLDESK_UIKIT_VX_VIEW_H_
