// Token chips inside a text document: each chip is one object character whose format
// carries the token and the text the chip shows, drawn as a rounded label.

#ifndef QUILLDESK_SETTINGS_TOKENS_TOKEN_CHIP_H_
#define QUILLDESK_SETTINGS_TOKENS_TOKEN_CHIP_H_

#include "model/tokens/vx_token.h"

#include <QObject>
#include <QTextCharFormat>
#include <QTextObjectInterface>

Q_DECLARE_METATYPE(qd::TokenPtr)

namespace qd {

inline constexpr int kTokenChipObjectType = QTextFormat::UserObject + 1;

QTextCharFormat tokenChipFormat(const TokenPtr& token, const QString& text);
// The token of a chip's format; null for any other format.
TokenPtr tokenOfFormat(const QTextFormat& format);

class TokenChipRenderer : public QObject, public QTextObjectInterface {
  Q_OBJECT
  Q_INTERFACES(QTextObjectInterface)

 public:
  using QObject::QObject;
  QSizeF intrinsicSize(QTextDocument* document, int position, const QTextFormat& format) override;
  void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int position,
                  const QTextFormat& format) override;
};

}  // namespace qd

#endif  // QUILLDESK_SETTINGS_TOKENS_TOKEN_CHIP_H_
