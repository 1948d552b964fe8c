// Images by name, as forms and code refer to them: the application's own image resources
// (":/images/<name>.svg" or ".png") first, then the desktop's icon theme.

#ifndef QUILLDESK_UIKIT_NAMED_ICON_H_
#define QUILLDESK_UIKIT_NAMED_ICON_H_

#include <QIcon>
#include <QString>

namespace qd {

// A null icon when no image has that name.
QIcon namedIcon(const QString& name);

}  // namespace qd

#endif  // QUILLDESK_UIKIT_NAMED_ICON_H_
