// The runtime folder the program gives Qt when the session has none.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "app/delegate/runtime_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qd::testing {
namespace {

// Tests privateRuntimeFolder on paths in various states, then runs the program itself with
// --version to see the effect on a real process. statusOf uses lstat, so a symbolic link is judged
// as a link and not by its target. isPrivateDirectory builds on it and is the measure both tests
// apply to the folder they end up with.
struct stat statusOf(const QString& path) {
  // Zeroed first, so that after a failed lstat the mode is no directory and isPrivateDirectory
  // answers false.
  struct stat status {};
  ::lstat(QFile::encodeName(path).constData(), &status);
  return status;
}

// The mask 07777 takes in the setuid, setgid and sticky bits as well, so the mode must be exactly
// 0700: both 0755 and 01700 fail.
bool isPrivateDirectory(const QString& path) {
  const struct stat status = statusOf(path);
  return S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() && (status.st_mode & 07777) == 0700;
}

TEST(RuntimeFolder, ThePreferredFolderServesOnlyAsTheUsersOwnPrivateDirectory) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Preferred is the given path itself, Beside a folder whose name starts with that path and a
  // hyphen, None an empty string.
  enum class Outcome { Preferred, Beside, None };
  const struct {
    const char* name;
    std::function<void(const QByteArray&)> prepare;
    Outcome outcome;
  } cases[] = {
      {"missing", [](const QByteArray&) {}, Outcome::Preferred},
      {"private", [](const QByteArray& path) { ::mkdir(path.constData(), 0700); }, Outcome::Preferred},
      {"readable by all", [](const QByteArray& path) { ::mkdir(path.constData(), 0755); ::chmod(path.constData(), 0755); },
       Outcome::Preferred},
      {"a file",
       [](const QByteArray& path) {
         QFile file(QFile::decodeName(path));
         ASSERT_TRUE(file.open(QIODevice::WriteOnly));
       },
       Outcome::Beside},
      {"a link to a private folder",
       [](const QByteArray& path) {
         // The target is a private folder of the same user, so the link itself is what rules the
         // path out.
         const QByteArray target = path + ".target";
         ::mkdir(target.constData(), 0700);
         ASSERT_EQ(::symlink(target.constData(), path.constData()), 0);
       },
       Outcome::Beside},
      {"someone else's",
       [](const QByteArray& path) {
         ::mkdir(path.constData(), 0700);
         // Only root can give a folder away; for others the case shows nothing new.
         if (::geteuid() == 0) ASSERT_EQ(::chown(path.constData(), 65534, 65534), 0);
       },
       ::geteuid() == 0 ? Outcome::Beside : Outcome::Preferred},
      {"in no folder/runtime", [](const QByteArray&) {}, Outcome::None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Spaces become hyphens but a slash stays: "in no folder/runtime" gives in-no-folder/runtime,
    // whose parent was not created, so no folder can be made there or beside it.
    const QString preferred = dir.filePath(QString::fromLatin1(c.name).replace(' ', '-'));
    c.prepare(QFile::encodeName(preferred));
    const QString folder = privateRuntimeFolder(preferred);
    switch (c.outcome) {
      case Outcome::Preferred: EXPECT_EQ(folder, preferred); break;
      case Outcome::Beside:
        EXPECT_TRUE(folder.startsWith(preferred + '-')) << folder.toStdString();
        break;
      // Goes on to the next case, since an empty path has no folder to check below.
      case Outcome::None: EXPECT_EQ(folder, QString()); continue;
    }
    // Applies to both other outcomes. The folder made with 0755 must therefore come back under the
    // same path with its mode tightened to 0700.
    EXPECT_TRUE(isPrivateDirectory(folder)) << folder.toStdString();
  }
}

// Run as root in a container or over ssh: no XDG_RUNTIME_DIR, and still nothing on stderr but
// the command's own messages.
TEST(RuntimeFolder, ACommandWithoutARuntimeFolderKeepsStderrEmpty) {
  QTemporaryDir temp;
  ASSERT_TRUE(temp.isValid());
  const struct passwd* user = ::getpwuid(::geteuid());
  ASSERT_TRUE(user);
  // Qt falls back to a folder named runtime- and the user name in the temporary folder when
  // XDG_RUNTIME_DIR is unset. TMPDIR below puts it inside the test's own folder.
  const QString qtFolder = temp.filePath(QStringLiteral("runtime-") + QString::fromLocal8Bit(user->pw_name));
  // The order matters: with 0 the folder does not exist yet, and the second pass loosens the one
  // left by the first to 0755.
  for (const mode_t existing : {mode_t(0), mode_t(0755)}) {
    SCOPED_TRACE(existing);
    if (existing) ::chmod(QFile::encodeName(qtFolder).constData(), existing);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    environment.insert(QStringLiteral("TMPDIR"), temp.path());
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(QUILLDESK_PROGRAM), {QStringLiteral("--version")});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_TRUE(process.readAllStandardOutput().startsWith("Quilldesk "));
    EXPECT_EQ(process.readAllStandardError().toStdString(), "");
    EXPECT_TRUE(isPrivateDirectory(qtFolder));
  }
}

}  // namespace
}  // namespace qd::testing
