/*
 * Keeps a template inside a QTextDocument: literals are plain text, and a token is one object
 * replacement character whose char format carries the token. setTemplateValue writes that form and
 * elementsBetween reads it back, for the whole value, a commit or a selection alike. Chips are
 * numbered in document order, and tokenAt and chipRect have to count them the same way. A pressed
 * chip waits in pressedToken_ until a move turns it into a drag or a release into a click. Content
 * and width changes refit the fixed height to the text.
 */
#include "settings/tokens/vx_token_settings_field.h"

#include "model/tokens/ledra_data.h"
#include "settings/tokens/token_chip.h"
#include "uikit/token_option_menu.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextDocument>

namespace qd {

namespace {

bool isLiteral(const TemplateElement& element) { return std::holds_alternative<QString>(element); }

// Adjacent literals become one, empty ones go: the template as a token field holds it.
Template normalized(const Template& elements) {
  // For example {"a", "", "\n", T, "b"} gives {"a\n", T, "b"}: the empty literal is skipped before
  // the merge test, so it cannot keep its neighbours apart, while a token does.
  Template result;
  for (const TemplateElement& element : elements) {
    if (isLiteral(element)) {
      const QString& text = std::get<QString>(element);
      if (text.isEmpty()) continue;
      if (!result.empty() && isLiteral(result.back())) {
        std::get<QString>(result.back()) += text;
        continue;
      }
    }
    result.push_back(element);
  }
  return result;
}

}  // namespace

VXTokenSettingsField::VXTokenSettingsField(QWidget* parent) : QTextEdit(parent) {
  setAcceptRichText(false);
  setTabChangesFocus(true);
  setLineWrapMode(QTextEdit::WidgetWidth);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  document()->setDocumentMargin(3);
  // The handler belongs to this document's layout, and chipRect asks that layout for it. Giving
  // the field another document or layout would need a new registration.
  document()->documentLayout()->registerHandler(kTokenChipObjectType, new TokenChipRenderer(this));
  // The height follows every change, but only changes made outside setTemplateValue are reported
  // as edits.
  connect(document(), &QTextDocument::contentsChanged, this, [this] {
    updateHeight();
    if (!showing_) Q_EMIT templateEdited();
  });
  updateHeight();
}

VXTokenSettingsField::~VXTokenSettingsField() = default;

QString VXTokenSettingsField::chipText(const TokenPtr& token) const { return token->displayString(); }

bool VXTokenSettingsField::offersMenu(const TokenPtr& token) const { return token->hasMenu(); }

Template VXTokenSettingsField::templateValue() const { return elementsBetween(0, document()->characterCount()); }

// Positions are document positions, with end exclusive. A block boundary has no fragment of its
// own, so it is added as a "\n" literal when the next block starts after start and no later than
// end. With "ab" and "cd" as two blocks, the second starts at 3: the range 0 to 3 gives "ab\n", 0
// to 2 gives "ab", and 3 to 5 gives "cd".
Template VXTokenSettingsField::elementsBetween(int start, int end) const {
  Template elements;
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
    if (block != document()->begin() && block.position() > start && block.position() <= end) {
      elements.emplace_back(QStringLiteral("\n"));
    }
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const int from = std::max(start, fragment.position());
      const int to = std::min(end, fragment.position() + fragment.length());
      if (from >= to) continue;
      if (TokenPtr token = tokenOfFormat(fragment.charFormat())) {
        // Neighbouring characters of equal format share one fragment, so a fragment of length 2
        // stands for two chips and yields the token twice.
        for (int i = from; i < to; ++i) elements.emplace_back(token);
      } else {
        elements.emplace_back(fragment.text().mid(from - fragment.position(), to - from));
      }
    }
  }
  return normalized(elements);
}

// Replaces the whole content and drops any selection, but keeps the cursor near its old place. The
// position is read first because clearing the document moves the cursor to 0.
void VXTokenSettingsField::setTemplateValue(const Template& elements) {
  showing_ = true;
  const int position = textCursor().position();
  document()->clear();
  QTextCursor cursor(document());
  insertElements(cursor, elements);
  // characterCount() includes the final block separator, so the last valid position is one less.
  // An old position of 7 in a new text of four characters becomes min(7, 5 - 1) = 4, and an empty
  // document gives 0.
  cursor.setPosition(std::min(position, document()->characterCount() - 1));
  setTextCursor(cursor);
  showing_ = false;
  updateHeight();
}

void VXTokenSettingsField::insertElements(QTextCursor& cursor, const Template& elements) {
  for (const TemplateElement& element : elements) {
    if (isLiteral(element)) {
      cursor.insertText(std::get<QString>(element), QTextCharFormat());
    } else {
      insertToken(cursor, std::get<TokenPtr>(element));
    }
  }
}

// A null token inserts nothing. The text comes from the virtual chipText, so a subclass can label
// its chips differently.
void VXTokenSettingsField::insertToken(QTextCursor& cursor, const TokenPtr& token) {
  if (!token) return;
  cursor.insertText(QString(QChar::ObjectReplacementCharacter), tokenChipFormat(token, chipText(token)));
  cursor.setCharFormat(QTextCharFormat());  // text typed after a chip is plain
}

void VXTokenSettingsField::bindTo(std::optional<TokenFieldBinding> binding) {
  binding_ = std::move(binding);
  refresh();
}

// A missing record, a value that is not a string and a text that cannot be parsed all show as an
// empty field; the stored value stays as it is.
void VXTokenSettingsField::refresh() {
  if (!binding_ || !binding_->record) {
    setTemplateValue({});
    return;
  }
  const Value stored = binding_->record->value(binding_->keyPath);
  setTemplateValue(stored.isString() ? unserializeTemplate(stored.toString()).value_or(Template{}) : Template{});
}

// Compares the shown template with the stored one after a parse and a second serialisation, not
// with the raw stored text. A stored text that merely spells the same elements differently is
// therefore not rewritten, and repeated calls without an edit write nothing.
void VXTokenSettingsField::commitToBinding() {
  if (!binding_ || !binding_->record) return;
  const QString text = serializeTemplate(templateValue());
  const Value stored = binding_->record->value(binding_->keyPath);
  // An unreadable stored text shows as an empty field; leaving that field untouched keeps it.
  const QString shown = stored.isString() ? serializeTemplate(unserializeTemplate(stored.toString()).value_or(Template{}))
                                          : serializeTemplate({});
  if (text != shown) binding_->record->setValue(binding_->keyPath, text);
}

// Tests the rectangle of each chip, since a cursor position only tells the nearest gap between
// characters. index runs on across fragments and blocks, as chipRect expects.
TokenPtr VXTokenSettingsField::tokenAt(const QPoint& viewportPoint) const {
  int index = 0;
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (TokenPtr token = tokenOfFormat(fragment.charFormat())) {
        for (int i = 0; i < fragment.length(); ++i, ++index) {
          if (chipRect(index).contains(viewportPoint)) return token;
        }
      }
    }
  }
  return nullptr;
}

// Skips whole chip fragments until the one holding chipIndex. With a fragment of two chips, some
// text and a fragment of one, index 2 passes the first fragment, raises index to 2 and lands on
// the first character of the last. An index past the last chip gives a null rectangle.
QRect VXTokenSettingsField::chipRect(int chipIndex) const {
  int index = 0;
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!tokenOfFormat(fragment.charFormat())) continue;
      if (chipIndex >= index + fragment.length()) {
        index += fragment.length();
        continue;
      }
      QTextCursor cursor(document());
      cursor.setPosition(fragment.position() + (chipIndex - index));
      const QRect start = cursorRect(cursor);
      const QSizeF size = document()->documentLayout()->handlerForObject(kTokenChipObjectType)->intrinsicSize(
          document(), cursor.position(), fragment.charFormat());
      // The chip sits on the bottom of the cursor rectangle. QRect::bottom() is the last row
      // inside, hence the + 1: bottom 19 and height 16 give top 4, covering rows 4 to 19.
      return QRect(start.left(), start.bottom() - static_cast<int>(size.height()) + 1,
                   static_cast<int>(size.width()), static_cast<int>(size.height()));
    }
  }
  return {};
}

int VXTokenSettingsField::lineCount() const {
  int lines = 0;
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
    // A block that has not been laid out reports no lines, yet takes at least one.
    lines += block.layout() ? std::max(1, block.layout()->lineCount()) : 1;
  }
  return lines;
}

QSize VXTokenSettingsField::sizeHint() const {
  const int frame = 2 * frameWidth();
  return {QTextEdit::sizeHint().width(), static_cast<int>(document()->size().height()) + frame};
}

QSize VXTokenSettingsField::minimumSizeHint() const { return {60, sizeHint().height()}; }

// The text width has to be set first, because the document height used by sizeHint depends on
// where lines wrap. setFixedHeight can lead back here through resizeEvent; the comparison ends
// that loop once the height fits.
void VXTokenSettingsField::updateHeight() {
  document()->setTextWidth(viewport()->width());
  const int height = sizeHint().height();
  if (height != this->height()) {
    setFixedHeight(height);
    updateGeometry();
  }
}

void VXTokenSettingsField::resizeEvent(QResizeEvent* event) {
  QTextEdit::resizeEvent(event);
  updateHeight();
}

// Offers the selection twice: as serialised elements for token fields, and as plain text with
// token titles for other targets.
QMimeData* VXTokenSettingsField::createMimeDataFromSelection() const {
  const QTextCursor cursor = textCursor();
  auto* data = new QMimeData;
  const Template elements = elementsBetween(cursor.selectionStart(), cursor.selectionEnd());
  data->setData(kTokenInfoMimeType, serializeTemplate(elements).toUtf8());
  QString text;
  for (const TemplateElement& element : elements) {
    text += isLiteral(element) ? std::get<QString>(element) : std::get<TokenPtr>(element)->title();
  }
  data->setText(text);
  return data;
}

bool VXTokenSettingsField::canInsertFromMimeData(const QMimeData* source) const {
  return !isReadOnly() && (source->hasFormat(kTokenInfoMimeType) || source->hasText());
}

// The serialised elements win over plain text. If they cannot be parsed nothing is inserted, even
// when the source also has text. The result is committed at once instead of waiting for the focus
// to leave.
void VXTokenSettingsField::insertFromMimeData(const QMimeData* source) {
  if (isReadOnly()) return;
  QTextCursor cursor = textCursor();
  if (source->hasFormat(kTokenInfoMimeType)) {
    const std::optional<Template> elements =
        unserializeTemplate(QString::fromUtf8(source->data(kTokenInfoMimeType)));
    if (!elements) return;
    Template copies;
    for (const TemplateElement& element : *elements) {
      copies.push_back(isLiteral(element) ? element : TemplateElement(std::get<TokenPtr>(element)->copy()));
    }
    insertElements(cursor, copies);
  } else {
    // The explicit empty format keeps pasted text from taking over the format at the cursor.
    cursor.insertText(source->text(), QTextCharFormat());
  }
  setTextCursor(cursor);
  commitToBinding();
}

// A left press on a chip is held back from QTextEdit, so it neither moves the cursor nor starts a
// selection. Any other press clears pressedToken_, and a read-only field passes none on.
void VXTokenSettingsField::mousePressEvent(QMouseEvent* event) {
  pressedToken_ = event->button() == Qt::LeftButton ? tokenAt(event->position().toPoint()) : nullptr;
  pressPoint_ = event->position().toPoint();
  if (!pressedToken_ && !isReadOnly()) QTextEdit::mousePressEvent(event);
}

void VXTokenSettingsField::mouseMoveEvent(QMouseEvent* event) {
  if (pressedToken_ &&
      (event->position().toPoint() - pressPoint_).manhattanLength() >= QApplication::startDragDistance()) {
    const TokenPtr token = pressedToken_;
    // Cleared before the drag, whose exec() runs its own event loop: a later release must not
    // count as a click on the chip.
    pressedToken_ = nullptr;
    startChipDrag(token);
    return;
  }
  if (!pressedToken_ && !isReadOnly()) QTextEdit::mouseMoveEvent(event);
}

void VXTokenSettingsField::mouseReleaseEvent(QMouseEvent* event) {
  if (pressedToken_) {
    const TokenPtr token = pressedToken_;
    pressedToken_ = nullptr;
    if (offersMenu(token)) showMenu(token, event->position().toPoint());
    return;
  }
  if (!isReadOnly()) QTextEdit::mouseReleaseEvent(event);
}

void VXTokenSettingsField::showMenu(const TokenPtr& token, const QPoint& viewportPoint) {
  TokenOptionMenu* menu = TokenOptionMenu::menuWithTokenField(token, *this, this);
  if (!menu) return;
  // deleteLater waits for the event loop, so the menu still exists when triggered is emitted after
  // hiding. openMenu_ is a QPointer and turns null with the deletion.
  connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
  connect(menu, &QMenu::triggered, this, [this] { Q_EMIT templateEdited(); });
  openMenu_ = menu;
  menu->popup(viewport()->mapToGlobal(viewportPoint));
}

QMimeData* VXTokenSettingsField::mimeDataForToken(const TokenPtr& token) {
  auto* data = new QMimeData;
  data->setData(kTokenInfoMimeType, serializeTemplate({token}).toUtf8());
  data->setText(token->title());
  return data;
}

void VXTokenSettingsField::startChipDrag(const TokenPtr& token) {
  auto* drag = new QDrag(this);
  drag->setMimeData(mimeDataForToken(token));
  // Only copying is offered, so the dragged chip stays in its field.
  drag->exec(Qt::CopyAction);
}

// Opening a popup menu also sends a focus-out, so this can run in the middle of editing.
void VXTokenSettingsField::focusOutEvent(QFocusEvent* event) {
  QTextEdit::focusOutEvent(event);
  commitToBinding();
}

// Dragging still works without text interaction, because the mouse handlers look for a chip before
// they test isReadOnly().
VXTokenSettingsReadOnlyField::VXTokenSettingsReadOnlyField(QWidget* parent) : VXTokenSettingsField(parent) {
  setReadOnly(true);
  setFocusPolicy(Qt::NoFocus);
  setTextInteractionFlags(Qt::NoTextInteraction);
  viewport()->setCursor(Qt::OpenHandCursor);
}

QString VXTokenSettingsReadOnlyField::chipText(const TokenPtr& token) const { return token->title(); }

}  // namespace qd
