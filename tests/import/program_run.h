// The program as a shell runs it, with this test's data folders and, where given, the time
// zone of the machine it runs on.

#ifndef QUILLDESK_TESTS_IMPORT_PROGRAM_RUN_H_
#define QUILLDESK_TESTS_IMPORT_PROGRAM_RUN_H_

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace qd::test {

struct ProgramRun {
  int exitCode = -1;
  QString out;
  QString err;
};

// What a run gets besides its arguments: variables set over the test's own environment and
// the bytes of its standard input.
struct ProgramInput {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  QByteArray standardInput;
};

inline ProgramRun quilldesk(const QStringList& arguments, const ProgramInput& input) {
  QProcess process;
  process.setProcessEnvironment(input.environment);
  process.start(QStringLiteral(QUILLDESK_PROGRAM), arguments);
  process.write(input.standardInput);
  process.closeWriteChannel();
  EXPECT_TRUE(process.waitForFinished(240000));
  return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
          QString::fromUtf8(process.readAllStandardError())};
}

inline ProgramRun quilldesk(const QStringList& arguments, const QString& timeZone = QString()) {
  ProgramInput input;
  if (!timeZone.isEmpty()) input.environment.insert(QStringLiteral("TZ"), timeZone);
  return quilldesk(arguments, input);
}

}  // namespace qd::test

#endif  // QUILLDESK_TESTS_IMPORT_PROGRAM_RUN_H_
