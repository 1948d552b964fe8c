// Opens a new library package in a library window as the program does, with the sync engine
// that finishes its loading, for tests that drive the window's menus.

#ifndef QUILLDESK_TESTS_SUPPORT_LIBRARY_WINDOW_OPENING_H_
#define QUILLDESK_TESTS_SUPPORT_LIBRARY_WINDOW_OPENING_H_

#include "library/library_sync_engine.h"
#include "library/library_sync_observer.h"
#include "library/new_library/create_library.h"
#include "library/window/library_window_app.h"
#include "library/window/library_window_document.h"
#include "library/window/vx_ledra_window_controller.h"

#include <QSignalSpy>
#include <QTest>
#include <QUrl>

namespace qd::testing {

// Makes the package at path and opens it in app; true once its window has finished loading.
inline bool openNewLibraryWindow(LibraryWindowApp& app, const QString& path) {
  installLibrarySyncEngine();
  const QUrl url = QUrl::fromLocalFile(path);
  if (createLibraryPackage(url, QStringLiteral("EUR"), {}) != std::nullopt) return false;
  QSignalSpy opened(&app, &LibraryWindowApp::opened);
  app.openLibrary(url);
  return QTest::qWaitFor(
      [&] { return !opened.isEmpty() && app.document() && app.document()->windowController()->didFinishLoading(); },
      20000);
}

// Closes the window's library and takes the sync engine out again.
inline void closeLibraryWindow(LibraryWindowApp& app) {
  app.document()->close();
  setLibrarySyncObserverFactory(nullptr);
  setSyncRunsFinishLoading(false);
}

}  // namespace qd::testing

#endif  // QUILLDESK_TESTS_SUPPORT_LIBRARY_WINDOW_OPENING_H_
