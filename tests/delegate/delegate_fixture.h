// A running delegate in the test process: a library made in a temporary folder and stored
// as the one opened last, the delegate launched on it, and ways to wait for its documents.

#ifndef QUILLDESK_TESTS_DELEGATE_DELEGATE_FIXTURE_H_
#define QUILLDESK_TESTS_DELEGATE_DELEGATE_FIXTURE_H_

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <functional>
#include <memory>

#include "app/crash/lumo_manager.h"
#include "app/delegate/vx_app_delegate.h"

namespace qd::testing {

// Runs the event loop until condition holds or ms have passed; whether it held.
bool waitUntil(const std::function<bool()>& condition, int ms = 20000);

// A library package made with the defaults of the region, in folder.
QUrl makeLibrary(const QString& folder, const QString& name = QStringLiteral("Books"));

// The titles of the library's imported documents (neither deleted nor still busy), and their notes.
QStringList documentTitles(VXLedraLibrary& library);
QStringList documentNotes(VXLedraLibrary& library);

class DelegateTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A new delegate; launched (its set-up done) unless told otherwise.
  VXAppDelegate& startDelegate(bool launch = true);
  // Launches and waits until the stored library is open.
  std::shared_ptr<VXLedraLibrary> launchOnLibrary();
  QString writeFile(const QString& name, const QByteArray& bytes);

  QTemporaryDir folder_;
  QUrl library_;
  std::unique_ptr<LumoManager> manager_;
  std::unique_ptr<VXAppDelegate> delegate_;
};

}  // namespace qd::testing

#endif  // QUILLDESK_TESTS_DELEGATE_DELEGATE_FIXTURE_H_
