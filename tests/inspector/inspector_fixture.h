// An open library for the inspector's tests: a package with the tax rates 7 and 19, read with
// the sync engine attached (so every change of the main context becomes a change record in
// the package), made current, with every show setting on.

#ifndef QUILLDESK_TESTS_INSPECTOR_INSPECTOR_FIXTURE_H_
#define QUILLDESK_TESTS_INSPECTOR_INSPECTOR_FIXTURE_H_

#include "library/vx_ledra_library.h"
#include "model/document_schema.h"
#include "model/settings_schema.h"
#include "platform/store/object_context.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace qd::testing {

class InspectorFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  ObjectContext& moc() const { return *library_->moc(); }
  std::shared_ptr<SettingsSchema> settings() const;
  void setAllShowSettings(bool on);
  // A saved document; a booking unless typed.
  std::shared_ptr<DocumentSchema> makeDocument(const QString& title, bool typed = false);
  // Change records this device has written into the package so far.
  int changeRecordFiles() const;
  // Applies a change as a sync run does: reported from sync, then saved.
  void applyFromSync(DocumentSchema& document, const QString& key, const Value& value);

  QTemporaryDir dir_;
  std::shared_ptr<VXLedraLibrary> library_;
};

}  // namespace qd::testing

#endif  // QUILLDESK_TESTS_INSPECTOR_INSPECTOR_FIXTURE_H_
