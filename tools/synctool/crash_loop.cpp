/*
 * Stresses the change log by killing a process in the middle of its edits. crashLoop runs this
 * same executable as a child again and again, kills each one after a random delay and ends with a
 * child that is left to finish. In the child, openStorage settles the local state and takes the
 * lock, an observer is attached to the context, and edit then changes random documents while a
 * handler acknowledges written transaction files. Children share no memory: what one passes to the
 * next is what lies on disk.
 */
#include "crash_loop.h"

#include "model/base_schema.h"
#include "model/document_schema.h"
#include "model/document_tags.h"
#include "model/schema_classes.h"
#include "platform/kit/serial_queue.h"
#include "platform/store/context_operations.h"
#include "sync/checksum.h"
#include "sync/info_file.h"
#include "sync/local_storage.h"
#include "sync/sync_data_observer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>
#include <QThread>

#include <fcntl.h>
#include <unistd.h>

#include <random>

namespace qd::synctool {
namespace {

QTextStream& err() {
  static QTextStream stream(stderr);
  return stream;
}

// Appends one line and syncs it: an acknowledgement must survive the kill that follows it.
bool appendDurably(const QString& path, const QByteArray& line) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  // A write cut short counts as a failure just like an error, and fsync is then skipped.
  const bool written = ::write(fd, line.constData(), line.size()) == line.size() && ::fsync(fd) == 0;
  ::close(fd);
  return written;
}

// This device's local storage as an opening of the library decides it: go on from a
// usable status, else start afresh with a new client id.
struct OpenedStorage {
  // Stays here when crashChild moves the setup out, so the lock is held until the observer and the
  // context are gone.
  std::unique_ptr<LocalStorageLock> lock;
  SyncObserverSetup setup;
};

// Gives nothing when the info file cannot be read or the lock cannot be taken.
std::optional<OpenedStorage> openStorage(const QUrl& packageUrl) {
  const std::optional<SyncInfoFile> info = readInfoFile(packageUrl);
  if (!info) return std::nullopt;
  OpenedStorage opened;
  const QUrl storage = localStorageUrl(info->workspaceId, packageUrl);
  const QUrl statusUrl = statusFileUrl(info->workspaceId, packageUrl);
  std::optional<SyncStatus> status = readSyncStatus(statusUrl);
  // The status is usable only together with its database file and a recent enough database
  // version. If one of these fails, the whole folder goes, so that a new status does not meet
  // leftovers of the old state.
  if (!status || status->databaseVersion < kDatabaseVersion ||
      !QFileInfo::exists(databaseFileUrl(info->workspaceId, packageUrl).toLocalFile())) {
    QDir(storage.toLocalFile()).removeRecursively();
    status.reset();
  }
  QString error;
  opened.lock = LocalStorageLock::acquire(storage, &error);
  if (!opened.lock) {
    err() << error << '\n';
    return std::nullopt;
  }
  // status is empty here exactly when the storage starts afresh, and the last field passes that on
  // to the observer.
  opened.setup = SyncObserverSetup{packageUrl,
                                   info->workspaceId,
                                   status ? *status : newSyncStatus(statusUrl, packageUrl),
                                   statusUrl,
                                   info->apiVersion >= 3 ? QStringLiteral(".dat") : QString(),
                                   !status};
  return opened;
}

// One edit of the kinds a user makes: new documents, amounts, tags, the trash, removal.
void edit(ObjectContext& moc, std::mt19937& random) {
  FetchRequest request(QString(DocumentSchema::kEntityName));
  StoreError error;
  // A failed fetch is treated like an empty library; both lead to an insertion below.
  const std::vector<RecordPtr> documents = moc.execute(request, &error).value_or(std::vector<RecordPtr>{});
  // Kinds run from 0 to 4, and 4 lands in the default case, the removal. An empty library allows
  // only 0, since the other kinds need a document to pick.
  const int kind = documents.empty() ? 0 : static_cast<int>(random() % 5);
  if (kind == 0) {
    auto document =
        std::dynamic_pointer_cast<DocumentSchema>(moc.insertNewObject(DocumentSchema::kEntityName));
    // A draw of 1234567 leaves 34567 and so gives the amount 34567.25.
    document->setQyGross(Decimal::fromString(QString::number(random() % 100000) + QStringLiteral(".25")));
    return;
  }
  auto document = std::dynamic_pointer_cast<DocumentSchema>(documents[random() % documents.size()]);
  switch (kind) {
    case 1:
      document->setQyGross(Decimal::fromString(QString::number(random() % 1000)));
      break;
    case 2:
      qySetTag(*document, QStringLiteral("TAG%1").arg(random() % 8), random() % 2 == 0);
      break;
    case 3:
      document->setKVOPrimitiveValue(QStringLiteral("archived"), Value(random() % 2 == 0));
      break;
    default:
      moc.deleteObject(document);
  }
}

}  // namespace

int crashChild(const QString& packagePath, int edits, uint32_t seed) {
  registerSchemaClasses();
  const QUrl packageUrl = QUrl::fromLocalFile(QFileInfo(packagePath).absoluteFilePath() + QLatin1Char('/'));
  std::optional<OpenedStorage> storage = openStorage(packageUrl);
  if (!storage) return 1;
  const QString ackPath = QDir(packageUrl.toLocalFile()).filePath(kAckLogName);
  std::unique_ptr<ObjectContext> moc =
      createManagedObjectContext(databaseFileUrl(storage->setup.workspaceId, packageUrl).toLocalFile());
  SerialQueue queue(QStringLiteral("com.vxledra.sync.write"));
  // Copied before the setup is moved into the observer, because the handler below needs it for
  // each acknowledgement.
  const QString clientId = storage->setup.status.localClientId;
  {
    // The inner scope destroys the observer before the queue and the context it refers to.
    SyncDataObserverCRDT observer(std::move(storage->setup), *moc, queue);
    observer.changeLog().setWrittenHandler([&](int64_t index, const QByteArray& bytes) {
      const QString line = QStringLiteral(R"({"client":"%1","index":%2,"sha":"%3"})")
                               .arg(clientId)
                               .arg(index)
                               .arg(checksumText(bytes));
      if (!appendDurably(ackPath, line.toUtf8() + '\n')) err() << "cannot acknowledge " << index << '\n';
    });
    observer.addObservers();
    std::mt19937 random(seed);
    for (int done = 0; edits < 0 || done < edits; ++done) {
      edit(*moc, random);
      moc->processPendingChanges();
      // save gives a true value on failure. Saving after about one edit in four lets a kill also
      // strike while edits are unsaved.
      if (random() % 4 == 0 && moc->save()) err() << "save failed\n";
      QThread::usleep(500 + random() % 3000);
    }
    if (moc->save()) err() << "save failed\n";
    observer.removeObservers();
  }
  return 0;
}

int crashLoop(const QString& packagePath, int kills, uint32_t seed) {
  std::mt19937 random(seed);
  const QString program = QCoreApplication::applicationFilePath();
  // Each start draws the child's seed from the loop's generator, so one seed repeats the same
  // series of child seeds and delays, though not the exact instant of each kill.
  auto start = [&](QProcess& child, int edits) {
    child.setStandardErrorFile(QProcess::nullDevice());
    child.setStandardOutputFile(QProcess::nullDevice());
    child.start(program, {QStringLiteral("crash-child"), QStringLiteral("--edits"), QString::number(edits),
                          QStringLiteral("--seed"), QString::number(random()), packagePath});
    return child.waitForStarted();
  };
  for (int kill = 0; kill < kills; ++kill) {
    QProcess child;
    if (!start(child, -1)) {
      err() << "cannot start the child: " << child.errorString() << '\n';
      return 1;
    }
    // Early kills hit the opening, later ones the edits and writes.
    child.waitForFinished(static_cast<int>(5 + random() % 250));
    child.kill();  // SIGKILL
    // Waits without a limit until the killed child is gone, so that the next one does not run
    // beside it on the same package.
    child.waitForFinished(-1);
  }
  QProcess last;
  if (!start(last, 30) || !last.waitForFinished(120000) || last.exitStatus() != QProcess::NormalExit ||
      last.exitCode() != 0) {
    err() << "the last child did not close the library cleanly\n";
    return 1;
  }
  QTextStream(stdout) << "killed " << kills << " children\n";
  return 0;
}

}  // namespace qd::synctool
