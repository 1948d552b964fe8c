// What the main window's tests share: an open library with a generated content and the
// sidebar built from it, and in-memory counts to check the store's against.

#ifndef QUILLDESK_TESTS_MAINWINDOW_SIDEBAR_TEST_SUPPORT_H_
#define QUILLDESK_TESTS_MAINWINDOW_SIDEBAR_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include "library_generator.h"
#include "library_test_support.h"
#include "window/sidebar/tree_factory.h"

#include <QMimeData>

#include <memory>

namespace qd::testing {

class SidebarLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  ObjectContext& moc() { return *library_->moc(); }
  void setShared(const char* key, const Value& value);
  void setShowUnconfirmed(bool on);
  // The sidebar of the library as it is now, built on the main context.
  TreeContent build();
  // The live documents of the predicate, counted by evaluating it on every document record.
  int64_t countInMemory(const Predicate& predicate);

  TestPackage package_;
  std::shared_ptr<VXLedraLibrary> library_;
  VXTreeFactory factory_;
};

// Waits (serving the main thread) until done() holds; false after 20 s.
bool waitFor(const std::function<bool()>& done);
// The own item type's payload of the documents, one item each, as the document list writes it.
std::unique_ptr<QMimeData> documentPayload(const QStringList& uids, const QString& libraryUid);
// The uids of a list, in order.
std::vector<QString> uidsOf(const TreeContent& content);

}  // namespace qd::testing

#endif  // QUILLDESK_TESTS_MAINWINDOW_SIDEBAR_TEST_SUPPORT_H_
