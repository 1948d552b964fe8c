// LibraryWindowApp: what the application does with libraries, one open at a time in its window.
// It starts on the default library (the one opened last, else "Quilldesk Library" in the
// user's documents folder, created there when missing), opens another library in place of the
// open one, and offers the new-library command in the window's menu. The library opened last
// is kept under the preference "VXPrefLastOpenDocumentURL". Main thread only.

#ifndef QUILLDESK_LIBRARY_WINDOW_LIBRARY_WINDOW_APP_H_
#define QUILLDESK_LIBRARY_WINDOW_LIBRARY_WINDOW_APP_H_

#include "library/window/library_window_document.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

namespace qd {

inline const QString kLastOpenDocumentDefaultsKey = QStringLiteral("VXPrefLastOpenDocumentURL");

// The package opened last when it still exists, else the default package in the documents folder
// (which may not exist yet).
QUrl defaultLibraryUrl();

class LibraryWindowApp : public QObject {
  Q_OBJECT

 public:
  LibraryWindowApp();
  ~LibraryWindowApp() override;

  // Opens the default library, creating it first when it is the documents folder's and missing;
  // the message to show when it does not open.
  std::optional<QString> openDefaultLibrary();
  // Closes the open library, then opens url in the window; the message when it does not open.
  std::optional<QString> openLibrary(const QUrl& url);
  LibraryWindowDocument* document() const { return document_.get(); }

 public Q_SLOTS:
  void doCreateNewDocument(QObject* sender);

 Q_SIGNALS:
  // The user closed the window of the open library.
  void lastWindowClosed();

 private:
  void addMenus();

  std::unique_ptr<LibraryWindowDocument> document_;
};

// Starts the application on the default library and runs it until its window is closed; the
// program's exit code (1 when the library did not open).
int runLibraryWindowApp();

}  // namespace qd

#endif  // QUILLDESK_LIBRARY_WINDOW_LIBRARY_WINDOW_APP_H_
