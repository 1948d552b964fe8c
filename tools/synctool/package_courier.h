// How a folder-sync client carries a library package between machines, for the sync
// simulation: every device has its own copy of the package, and the files a device writes
// reach the other copies later, one delivery at a time. With `torn` a file first shows up
// cut short (as a client writing it in place leaves it for a while) and whole only at a
// later delivery; with `reorder` a client's files arrive in any order, so file n + 1 may be
// there before file n.
//
// Files are compared by path and bytes; the temporary files of atomic writes (names
// beginning with ".") never travel.

#ifndef QUILLDESK_TOOLS_SYNCTOOL_PACKAGE_COURIER_H_
#define QUILLDESK_TOOLS_SYNCTOOL_PACKAGE_COURIER_H_

#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <map>
#include <random>
#include <vector>

namespace qd::synctool {

struct CourierFaults {
  bool torn = false;
  bool reorder = false;
};

class PackageCourier {
 public:
  // replicas: the package folder of each device, the first already holding the package.
  PackageCourier(QStringList replicas, CourierFaults faults);

  // Copies the first replica's files to the others at once (the package as first shared).
  void shareInitialFiles();
  // Notes files new in any replica and makes some deliveries.
  void tick(std::mt19937_64& random);
  // Delivers everything still on its way, whole.
  void flush();
  // The first path whose bytes differ between the replicas; empty when they are equal.
  QString firstDifference() const;
  // Files shown cut short, and files delivered before an older one of the same writer.
  int64_t tornDeliveries() const { return torn_; }
  int64_t reorderedDeliveries() const { return reordered_; }

 private:
  struct Delivery {
    QString path;  // relative to the package
    int from;
    int to;
    bool shownTorn = false;
  };
  // With `everything`, every file of every replica is looked at; otherwise only the folders
  // whose modification time moved since the last look (a new file changes its folder's).
  void collectNewFiles(bool everything);
  // The files of the folders below `folder` of a replica that changed since the last look.
  void changedFiles(int replica, const QString& folder, QStringList& files);
  void note(const QString& path, int from);
  void deliver(Delivery& delivery, bool whole, std::mt19937_64& random);

  struct FolderState {
    int64_t modified = -1;  // nanoseconds
    QStringList subfolders;
  };

  const QStringList replicas_;
  const CourierFaults faults_;
  std::map<QString, int> known_;  // relative path to the replica it was written in
  std::vector<std::map<QString, FolderState>> folders_;  // per replica, by absolute path
  std::deque<Delivery> pending_;
  int64_t torn_ = 0;
  int64_t reordered_ = 0;
};

// The files below folder, relative paths in sorted order, without temporary files.
QStringList packageFiles(const QString& folder);

}  // namespace qd::synctool

#endif  // QUILLDESK_TOOLS_SYNCTOOL_PACKAGE_COURIER_H_
