// The text key of a colour: "#" and red, green, blue and alpha as two lower-case hexadecimal
// digits each, every component times 255 truncated toward zero (0.5 gives 7f). An invalid
// colour gives "#00000000".

#ifndef QUILLDESK_UIKIT_COLOR_KEY_H_
#define QUILLDESK_UIKIT_COLOR_KEY_H_

#include <QColor>
#include <QString>

namespace qd {

QString colorKey(const QColor& colour);

}  // namespace qd

#endif  // QUILLDESK_UIKIT_COLOR_KEY_H_
