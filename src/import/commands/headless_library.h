// HeadlessLibrary: a library opened for one command run without a window, and closed (saved
// and synced) when it goes. A path where no library exists yet gets a new one with the
// defaults of the user's region; a library another instance holds open is refused.
//
// Main thread, with a running Qt application.

#ifndef QUILLDESK_IMPORT_COMMANDS_HEADLESS_LIBRARY_H_
#define QUILLDESK_IMPORT_COMMANDS_HEADLESS_LIBRARY_H_

#include "import/module/vx_import.h"
#include "library/vx_ledra_library.h"

#include <QString>
#include <QTextStream>

#include <memory>

namespace qd {

class HeadlessLibrary {
 public:
  // Null, said on err, when the library cannot be made or opened.
  static std::unique_ptr<HeadlessLibrary> open(const QString& path, QTextStream& err);
  ~HeadlessLibrary();

  VXLedraLibrary& library() { return *library_; }
  // Null, said on err, when the library has none.
  std::shared_ptr<VXImport> importModule(QTextStream& err);

 private:
  explicit HeadlessLibrary(std::shared_ptr<VXLedraLibrary> library) : library_(std::move(library)) {}
  std::shared_ptr<VXLedraLibrary> library_;
};

}  // namespace qd

#endif  // QUILLDESK_IMPORT_COMMANDS_HEADLESS_LIBRARY_H_
