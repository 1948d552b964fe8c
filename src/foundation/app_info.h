// The application's name and version, as the running program declares them.

#ifndef QUILLDESK_FOUNDATION_APP_INFO_H_
#define QUILLDESK_FOUNDATION_APP_INFO_H_

#include <QString>

namespace qd {

// Called once by main() before anything reads the two values below.
void registerApplicationInfo(const QString& name, const QString& version);
// The registered name, else "App".
QString appName();
// The registered version, else "0.0".
QString appVersion();

}  // namespace qd

#endif  // QUILLDESK_FOUNDATION_APP_INFO_H_
