#include "import/module/json_document_reader.h"

#include <algorithm>
#include <vector>

namespace qd {
namespace {

constexpr qsizetype kChunkBytes = qsizetype(1) << 20;

bool isBlank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The bytes a number or a literal is made of; the parser says which of them are wrong.
bool isScalarByte(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '+' || c == '-' ||
         c == '.';
}

// The device's bytes from a reading position on, read a chunk at a time. The bytes before the
// position are dropped whenever more are read, so the buffer holds about one value and a chunk.
class ByteReader {
 public:
  // `offset`: where the device's position lies in the text, for the offsets of errors.
  ByteReader(QIODevice& device, qsizetype offset) : device_(device), base_(offset) {}

  qsizetype offset() const { return base_ + pos_; }
  // The byte at the position; -1 at the end of the text.
  int peek() { return available(0) ? static_cast<unsigned char>(buffer_[pos_]) : -1; }
  void advance() { ++pos_; }
  void skipBlanks() {
    while (isBlank(peek())) ++pos_;
  }

  // The value at the position, read as parseJSON reads a value `depth` containers deep, and
  // the position moved past it. Null with the error, its offset in the text.
  std::optional<Value> value(int depth, JSONParseError* error) {
    const qsizetype length = valueLength();
    qsizetype used = 0;
    JSONParseError inner;
    std::optional<Value> value =
        parseJSONValue(QByteArrayView(buffer_.constData() + pos_, length), depth, &used, &inner);
    if (!value) {
      *error = JSONParseError{inner.message, offset() + inner.offset};
      return std::nullopt;
    }
    pos_ += used;
    return value;
  }

 private:
  // Whether the byte n after the position is buffered, reading more as needed.
  bool available(qsizetype n) {
    while (pos_ + n >= buffer_.size())
      if (!fill()) return false;
    return true;
  }

  bool fill() {
    if (atEnd_) return false;
    buffer_.remove(0, pos_);
    base_ += pos_;
    pos_ = 0;
    const qsizetype had = buffer_.size();
    buffer_.resize(had + kChunkBytes);
    const qint64 got = device_.read(buffer_.data() + had, kChunkBytes);
    buffer_.resize(had + std::max<qint64>(got, 0));
    atEnd_ = got <= 0;
    return !atEnd_;
  }

  // How far the value at the position reaches, all of it buffered: to the bracket that closes
  // a container, the quotation mark that ends a string, past the bytes of a number or literal,
  // or to the end of the text. Faults inside are left to the parser, which stops at the first.
  qsizetype valueLength() {
    if (!available(0)) return 0;
    const char first = buffer_[pos_];
    qsizetype n = 1;
    if (first != '{' && first != '[' && first != '"') {
      while (available(n) && isScalarByte(buffer_[pos_ + n])) ++n;
      return n;
    }
    int depth = first == '"' ? 0 : 1;
    bool inString = first == '"';
    for (; available(n); ++n) {
      const char c = buffer_[pos_ + n];
      if (inString) {
        if (c == '\\') {
          ++n;
        } else if (c == '"') {
          inString = false;
          if (depth == 0) return n + 1;
        }
      } else if (c == '"') {
        inString = true;
      } else if (c == '{' || c == '[') {
        ++depth;
      } else if ((c == '}' || c == ']') && --depth == 0) {
        return n + 1;
      }
    }
    return buffer_.size() - pos_;
  }

  QIODevice& device_;
  QByteArray buffer_;
  qsizetype base_;  // the text offset of buffer_[0]
  qsizetype pos_ = 0;
  bool atEnd_ = false;
};

// One walk over a text's documents: arrays are gone through element by element, every other
// value is read whole. Objects go to `take` (when set) and are counted; anything else is
// refused with its place.
class DocumentWalk {
 public:
  DocumentWalk(ByteReader& in, QString where, std::function<bool(Value)> take)
      : in_(in), where_(std::move(where)), take_(std::move(take)) {}

  const JSONParseError& error() const { return error_; }
  bool stopped() const { return stopped_; }
  qsizetype documents = 0;
  QStringList refusals;

  bool fail(const char* message) {
    error_ = JSONParseError{QString::fromLatin1(message), in_.offset()};
    return false;
  }

  // The value at the position as a piece of a document array (or the whole text).
  bool element(int depth) {
    if (in_.peek() == '[') return array(depth);
    std::optional<Value> value = in_.value(depth, &error_);
    if (!value) return false;
    if (!value->isObject()) {
      refusals << place() + QStringLiteral(": not a document object");
      return true;
    }
    ++documents;
    if (take_ && !take_(std::move(*value))) {
      stopped_ = true;
      return false;
    }
    return true;
  }

  bool array(int depth) {
    if (depth > kJSONMaxDepth) return fail("nesting too deep");
    in_.advance();
    in_.skipBlanks();
    if (in_.peek() == ']') {
      in_.advance();
      return true;
    }
    path_.push_back(0);
    while (true) {
      ++path_.back();
      in_.skipBlanks();
      if (!element(depth + 1)) return false;
      in_.skipBlanks();
      const int c = in_.peek();
      if (c == ']') {
        in_.advance();
        break;
      }
      if (c != ',') return fail("expected ',' or ']'");
      in_.advance();
    }
    path_.pop_back();
    return true;
  }

  // The members of the object at the position, the text's own: an export, whose documents are
  // its last "items" member when that is an array, or else one document. Member arrays are
  // walked, not held: an export's "items" are the whole library.
  bool topObject(JSONDocumentLayout& layout) {
    in_.advance();
    in_.skipBlanks();
    qsizetype itemsOffset = -1;
    qsizetype itemsDocuments = 0;
    QStringList itemsRefusals;
    if (in_.peek() == '}') {
      in_.advance();
    } else {
      while (true) {
        in_.skipBlanks();
        if (in_.peek() != '"') return fail("expected a string key");
        const std::optional<Value> key = in_.value(1, &error_);
        if (!key) return false;
        in_.skipBlanks();
        if (in_.peek() != ':') return fail("expected ':'");
        in_.advance();
        in_.skipBlanks();
        const bool items = key->toString() == QLatin1String("items");
        if (in_.peek() == '[') {
          const qsizetype at = in_.offset();
          documents = 0;
          refusals.clear();
          if (!array(1)) return false;
          if (items) {
            itemsOffset = at;
            itemsDocuments = documents;
            itemsRefusals = refusals;
          }
        } else {
          if (!in_.value(1, &error_)) return false;
          if (items) itemsOffset = -1;
        }
        in_.skipBlanks();
        const int c = in_.peek();
        if (c == '}') {
          in_.advance();
          break;
        }
        if (c != ',') return fail("expected ',' or '}'");
        in_.advance();
      }
    }
    layout.itemsOffset = itemsOffset;
    layout.documents = itemsOffset < 0 ? 1 : itemsDocuments;
    layout.refusals = itemsOffset < 0 ? QStringList() : itemsRefusals;
    return true;
  }

 private:
  QString place() const {
    QString text = where_;
    for (int item : path_) text += QStringLiteral(" item %1").arg(item);
    return text;
  }

  ByteReader& in_;
  const QString where_;
  const std::function<bool(Value)> take_;
  std::vector<int> path_;  // the item numbers of the arrays the position is in
  JSONParseError error_;
  bool stopped_ = false;
};

}  // namespace

std::optional<JSONDocumentLayout> checkJSONDocuments(QIODevice& device, const QString& where, JSONParseError* error) {
  JSONDocumentLayout layout;
  layout.start = device.pos();
  ByteReader in(device, 0);
  DocumentWalk walk(in, where, nullptr);
  in.skipBlanks();
  bool read = false;
  if (in.peek() == '{') {
    read = walk.topObject(layout);
  } else {
    read = walk.element(0);
    layout.documents = walk.documents;
    layout.refusals = walk.refusals;
  }
  if (read) {
    in.skipBlanks();
    if (in.peek() != -1) read = walk.fail("unexpected text after the value");
  }
  if (read) return layout;
  if (error) *error = walk.error();
  return std::nullopt;
}

bool readJSONDocuments(QIODevice& device, const JSONDocumentLayout& layout, const std::function<bool(Value)>& take) {
  const qsizetype offset = std::max<qsizetype>(layout.itemsOffset, 0);
  if (!device.seek(layout.start + offset)) return false;
  ByteReader in(device, offset);
  DocumentWalk walk(in, QString(), take);
  in.skipBlanks();
  if (layout.itemsOffset >= 0) return walk.element(1) || walk.stopped();
  if (in.peek() != '{') return walk.element(0) || walk.stopped();
  JSONParseError error;
  std::optional<Value> object = in.value(0, &error);
  if (!object) return false;
  take(std::move(*object));
  return true;
}

}  // namespace qd
