// A library made in a temporary folder and opened as the current library, for the settings
// panes: their controllers take the library that is current when they are made.

#ifndef QUILLDESK_TESTS_SETTINGS_SETTINGS_LIBRARY_FIXTURE_H_
#define QUILLDESK_TESTS_SETTINGS_SETTINGS_LIBRARY_FIXTURE_H_

#include "library/new_library/create_library.h"
#include "library/vx_ledra_library.h"
#include "model/settings_schema.h"
#include "platform/store/object_context.h"
#include "uikit/current_library.h"

#include "platform/kit/serial_queue.h"

#include <QApplication>
#include <QTemporaryDir>

#include <atomic>
#include <functional>

#include <gtest/gtest.h>

#include <memory>

namespace qd::testing {

class SettingsLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const QUrl url = QUrl::fromLocalFile(dir_.filePath(QStringLiteral("Books.quilldesk")));
    ASSERT_EQ(createLibraryPackage(url, QStringLiteral("EUR"), {{QStringLiteral("19"), {19}}}), std::nullopt);
    library_ = VXLedraLibrary::create();
    ASSERT_EQ(library_->read(url), std::nullopt);
    setCurrentLibrarySource([library = library_] { return library; });
  }
  void TearDown() override {
    setCurrentLibrarySource(nullptr);
    if (library_) library_->close();
  }

  ObjectContext& moc() const { return *library_->moc(); }
  std::shared_ptr<SettingsSchema> settings() const { return SettingsSchema::qySingletonWithMoc(moc()); }

  // Writes value under key of the settings record from a child context that applies sync,
  // as a sync run does, and saves it into the main context.
  void writeAsSync(const QString& key, const Value& value) const {
    std::unique_ptr<ObjectContext> child = moc().newChildContext();
    // The child's save hands its changes to the main context on this thread, which serves it.
    std::atomic<bool> done = false;
    child->perform([&] {
      child->setApplyingSync(true);
      SettingsSchema::qySingletonWithMoc(*child)->setValue(key, value);
      child->save();
      done = true;
    });
    waitOnMainServing([&] { return done.load(); });
  }

  // Counts the main context's change reports that did not come from sync, during work.
  int countLocalChanges(const std::function<void()>& work) {
    moc().processPendingChanges();  // what the test set up before
    int changes = 0;
    const int id = moc().addChangeObserver([&](const ChangeNotification& note) { changes += !note.fromSync; });
    work();
    QApplication::processEvents();
    moc().processPendingChanges();
    moc().removeObserver(id);
    return changes;
  }

  QTemporaryDir dir_;
  std::shared_ptr<VXLedraLibrary> library_;
};

}  // namespace qd::testing

#endif  // QUILLDESK_TESTS_SETTINGS_SETTINGS_LIBRARY_FIXTURE_H_
