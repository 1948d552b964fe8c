// Reading the files tests keep beside them (fixtures, files a test wrote).

#ifndef QUILLDESK_TESTS_SUPPORT_TEST_FILES_H_
#define QUILLDESK_TESTS_SUPPORT_TEST_FILES_H_

#include <QByteArray>
#include <QString>

namespace qd::testing {

// The whole file; fails the test (and gives nothing) when it cannot be opened.
QByteArray readBytes(const QString& path);

}  // namespace qd::testing

#endif  // QUILLDESK_TESTS_SUPPORT_TEST_FILES_H_
