// The fill of the capsule behind every tax rate shown: in the new-library sheet and the
// tax-rates pane. One colour, so both show rates alike.
//
// Thread-safe: made once on first use, never changed.

#ifndef QUILLDESK_UIKIT_TAX_RATE_CAPSULE_H_
#define QUILLDESK_UIKIT_TAX_RATE_CAPSULE_H_

#include <QColor>
#include <QString>

namespace qd {

// Mid gray at 20 % opacity.
const QColor& taxRateCapsuleBackground();
// A style sheet that fills the widget named objectName with the capsule colour, pill-shaped.
QString taxRateCapsuleStyleSheet(const QString& objectName);

}  // namespace qd

#endif  // QUILLDESK_UIKIT_TAX_RATE_CAPSULE_H_
