// VXTokenSettingsField: the editor of a template. Tokens show as chips inside editable text;
// literal text is typed, selected and deleted between them like any text, and Backspace
// removes a chip as one character. Typed text never becomes a token: a comma or a line break
// stays literal. Clicking a chip whose kind has options opens its option menu. Dragging a chip
// or a selection out carries the serialised elements under kTokenInfoMimeType; dropping them
// inserts copies at the drop point.
//
// Bound to one record attribute (bindTo), the field shows the template stored there and stores
// the edited one when the user finishes editing (focus leaves the field), drops elements or
// chooses an option; refresh() redraws from the record and writes nothing. Main thread only.

#ifndef QUILLDESK_SETTINGS_TOKENS_VX_TOKEN_SETTINGS_FIELD_H_
#define QUILLDESK_SETTINGS_TOKENS_VX_TOKEN_SETTINGS_FIELD_H_

#include "model/tokens/token_field.h"

#include <QMenu>
#include <QPointer>
#include <QTextEdit>

#include <optional>
#include <vector>

namespace qd {

// The drag format of template elements: their serialised text as UTF-8.
inline const QString kTokenInfoMimeType = QStringLiteral("application/x-vxtokeninfo");

class VXTokenSettingsField : public QTextEdit, public TokenField {
  Q_OBJECT

 public:
  explicit VXTokenSettingsField(QWidget* parent = nullptr);
  ~VXTokenSettingsField() override;

  Template templateValue() const override;
  void setTemplateValue(const Template& elements) override;
  std::optional<TokenFieldBinding> valueBinding() const override { return binding_; }

  // Shows the record's template text and stores edits there; none unbinds.
  void bindTo(std::optional<TokenFieldBinding> binding);
  // Redraws from the bound record without writing anything.
  void refresh();
  // Stores the shown template in the bound record when it differs from what is stored.
  void commitToBinding();

  // The text a chip shows for a token.
  virtual QString chipText(const TokenPtr& token) const;
  // Whether clicking the chip opens the token's option menu.
  virtual bool offersMenu(const TokenPtr& token) const;

  // The token whose chip is at a point of the viewport; null elsewhere.
  TokenPtr tokenAt(const QPoint& viewportPoint) const;
  // Where a chip is, in viewport coordinates (the index counts chips from the start).
  QRect chipRect(int chipIndex) const;
  // Lines the content takes at the current width.
  int lineCount() const;
  // What dragging the token out carries.
  static QMimeData* mimeDataForToken(const TokenPtr& token);
  // The option menu shown last, while it is open.
  QMenu* openMenu() const { return openMenu_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 Q_SIGNALS:
  // The user changed the template (typing, a drop, an option); not sent by setTemplateValue.
  void templateEdited();

 protected:
  QMimeData* createMimeDataFromSelection() const override;
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void insertElements(QTextCursor& cursor, const Template& elements);
  void insertToken(QTextCursor& cursor, const TokenPtr& token);
  Template elementsBetween(int start, int end) const;
  void showMenu(const TokenPtr& token, const QPoint& viewportPoint);
  void startChipDrag(const TokenPtr& token);
  void updateHeight();

  std::optional<TokenFieldBinding> binding_;
  bool showing_ = false;  // while setTemplateValue redraws: no edit signal
  QPointer<QMenu> openMenu_;
  TokenPtr pressedToken_;
  QPoint pressPoint_;
};

// The palette of the tokens a template may use: titles only, no menus, no editing; dragging a
// chip gives a copy.
class VXTokenSettingsReadOnlyField : public VXTokenSettingsField {
  Q_OBJECT

 public:
  explicit VXTokenSettingsReadOnlyField(QWidget* parent = nullptr);
  QString chipText(const TokenPtr& token) const override;
  bool offersMenu(const TokenPtr&) const override { return false; }
};

}  // namespace qd

#endif  // QUILLDESK_SETTINGS_TOKENS_VX_TOKEN_SETTINGS_FIELD_H_
