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

inline ProgramRun quilldesk(const QStringList& arguments, const QString& timeZone = QString()) {
  QProcess process;
  if (!timeZone.isEmpty()) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TZ"), timeZone);
    process.setProcessEnvironment(environment);
  }
  process.start(QStringLiteral(QUILLDESK_PROGRAM), arguments);
  EXPECT_TRUE(process.waitForFinished(240000));
  return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
          QString::fromUtf8(process.readAllStandardError())};
}

}  // namespace qd::test

#endif  // QUILLDESK_TESTS_IMPORT_PROGRAM_RUN_H_
