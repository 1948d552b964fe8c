// HeadlessLibrary: a library opened for one command run without a window, and closed (saved
// and synced) when it goes. A path where no library exists yet gets a new one with the
// defaults of the user's region when the command may make one (only imports do); without a
// path the library used last serves. A library another instance holds open is refused. Opening
// waits for the library's first complete sync run, so what other devices wrote, and the
// library's currency and settings, are there before the command reads or writes.
//
// Main thread, with a running Qt application.

#ifndef QUILLDESK_IMPORT_COMMANDS_HEADLESS_LIBRARY_H_
#define QUILLDESK_IMPORT_COMMANDS_HEADLESS_LIBRARY_H_

#include "import/module/vx_import.h"
#include "library/vx_ledra_library.h"

#include <QString>
#include <QTextStream>

#include <functional>
#include <memory>

namespace qd {

class HeadlessLibrary {
 public:
  // Only an import may make a new library: a mistyped path elsewhere must not leave one behind.
  enum class Missing { refuse, create };

  // Null, said on err, when the library cannot be made or opened. Inside the window process
  // the library its window shows serves a command that names it or none (see serveOpenLibrary).
  static std::unique_ptr<HeadlessLibrary> open(const QString& path, Missing missing, QTextStream& err);
  // The window process's open library, asked at each open(); null while none is open. Such a
  // library is only borrowed: the command saves it but never closes it. Main thread, at start.
  using OpenLibrarySource = std::function<std::shared_ptr<VXLedraLibrary>()>;
  static void serveOpenLibrary(OpenLibrarySource source);
  ~HeadlessLibrary();

  // The command's code once the library is closed: 1, said on err, when a change of it did
  // not reach the package (it is kept on this device and written at the next opening).
  int finish(int code, QTextStream& err);

  VXLedraLibrary& library() { return *library_; }
  // The library's import module, ready to import (its duplicate cache filled); null, said on
  // err, when the library has none.
  std::shared_ptr<VXImport> importModule(QTextStream& err);

 private:
  HeadlessLibrary(std::shared_ptr<VXLedraLibrary> library, bool borrowed)
      : library_(std::move(library)), borrowed_(borrowed) {}
  void close();
  // The library the window or a command opened last, while it is still there.
  static QString lastUsedLibrary();
  std::shared_ptr<VXLedraLibrary> library_;
  size_t unwritten_ = 0;
  bool borrowed_ = false;  // the window's library, which stays open
};

}  // namespace qd

#endif  // QUILLDESK_IMPORT_COMMANDS_HEADLESS_LIBRARY_H_
