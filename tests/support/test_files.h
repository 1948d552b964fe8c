// Reading the files tests keep beside them (fixtures, files a test wrote), and where tests put
// the files they make for outside checks.

#ifndef QUILLDESK_TESTS_SUPPORT_TEST_FILES_H_
#define QUILLDESK_TESTS_SUPPORT_TEST_FILES_H_

#include <QByteArray>
#include <QString>

namespace qd::testing {

// The whole file; fails the test (and gives nothing) when it cannot be opened.
QByteArray readBytes(const QString& path);

// The path of a file for a person or an outside checker to look at (a screenshot, a written
// PDF): under artifacts/ at the top of the build tree, its folder made.
QString artifactPath(const QString& name);

}  // namespace qd::testing

#endif  // QUILLDESK_TESTS_SUPPORT_TEST_FILES_H_
