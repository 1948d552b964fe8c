#include "platform/kit/files.h"

#include <QDir>

namespace qd {

bool makeDirs(const QString& path) { return QDir().mkpath(path); }

}  // namespace qd
