// A folder made read-only for a test, as a full or write-protected disk would leave it.

#ifndef QUILLDESK_TESTS_SUPPORT_READ_ONLY_FOLDER_H_
#define QUILLDESK_TESTS_SUPPORT_READ_ONLY_FOLDER_H_

#include <QString>

namespace qd::testing {

// Makes an existing folder refuse new files: its permission bits for a normal user, and the
// immutable flag, which root obeys too, where the file system has it. effective() tells
// whether the folder really refuses writes; the destructor restores it.
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(const QString& path);
  ~ReadOnlyFolder();
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

  bool effective() const;

 private:
  void setImmutable(bool on);
  QString path_;
  bool immutable_ = false;
};

}  // namespace qd::testing

#endif  // QUILLDESK_TESTS_SUPPORT_READ_ONLY_FOLDER_H_
