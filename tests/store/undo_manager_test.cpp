/*
 * Checks how an undo manager gathers groups into undo steps, with one integer as the state to be
 * undone. Changing the integer registers the opposite change, so undo and redo run the same code
 * and the integer shows which actions ran. The manager's log lines are collected beside it and
 * tell how many inherited undos a step took.
 */
#include "platform/store/undo_manager.h"

#include "platform/kit/log.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace qd {
namespace {

// Three "files" of an import, each its own undo group, changing one shared counter.
class LongGroupTest : public ::testing::Test {
 protected:
  // The handler captures this, so TearDown has to remove it before the fixture is gone.
  void SetUp() override {
    handler_ = LumoLog::shared().addHandler([this](const LogLine& line) {
      if (line.message.startsWith("Undo: undo") || line.message.startsWith("Undo: redo")) passes_ << line.message;
    });
  }
  void TearDown() override { LumoLog::shared().removeHandler(handler_); }

  // Undoing add(10) runs add(-10), which registers add(10) in turn; that becomes the redo.
  void add(int amount) {
    value_ += amount;
    undo_.beginUndoGrouping();
    undo_.registerUndo([this, amount] { add(-amount); });
    undo_.endUndoGrouping();
  }

  VXUndoManager undo_;
  int value_ = 0;
  int handler_ = 0;
  QStringList passes_;
};

// The 5 passes are the three files plus the two that a long group takes even when empty.
TEST_F(LongGroupTest, AnImportOfThreeFilesUndoesAndRedoesInOneStep) {
  undo_.beginLongGroup();
  add(1);
  add(10);
  add(100);
  EXPECT_FALSE(undo_.canUndo());  // while the import runs
  undo_.endLongGroup();
  ASSERT_TRUE(undo_.canUndo());
  EXPECT_EQ(undo_.undoActionName(), "Import");
  undo_.undo();
  EXPECT_EQ(value_, 0);
  EXPECT_FALSE(undo_.canUndo());
  undo_.redo();
  EXPECT_EQ(value_, 111);
  EXPECT_FALSE(undo_.canRedo());
  EXPECT_EQ(passes_, (QStringList{"Undo: undo, 5 times", "Undo: redo, 5 times"}));
}

TEST_F(LongGroupTest, GroupsOutsideALongGroupUndoOneByOne) {
  add(1);
  undo_.beginLongGroup();
  add(10);
  undo_.endLongGroup();
  add(100);
  undo_.undo();
  EXPECT_EQ(value_, 11);
  undo_.undo();
  EXPECT_EQ(value_, 1);
  undo_.undo();
  EXPECT_EQ(value_, 0);
}

TEST_F(LongGroupTest, AnEmptyLongGroupUndoesAsTwoInheritedUndos) {
  undo_.beginLongGroup();
  undo_.endLongGroup();
  undo_.undo();
  EXPECT_EQ(passes_, (QStringList{"Undo: undo, 2 times"}));
}

// A second begin doesn't nest: one undo ends the long group and takes back the 5.
TEST_F(LongGroupTest, UnbalancedCallsAreHarmless) {
  undo_.endLongGroup();
  undo_.beginLongGroup();
  undo_.beginLongGroup();
  add(5);
  undo_.undo();  // closes the open long group first
  EXPECT_EQ(value_, 0);
  EXPECT_FALSE(undo_.isLongGroupActive());
  undo_.beginLongGroup();
  undo_.removeAllActions();
  EXPECT_FALSE(undo_.isLongGroupActive());
  EXPECT_FALSE(undo_.canUndo());
}

TEST_F(LongGroupTest, ANewChangeAfterUndoClearsTheRedoStack) {
  add(1);
  undo_.undo();
  ASSERT_TRUE(undo_.canRedo());
  add(2);
  EXPECT_FALSE(undo_.canRedo());
}

// Of 111, the two kept groups take back 100 and 10, leaving 1.
TEST_F(LongGroupTest, TheStackKeepsItsNewestGroupsUpToItsBound) {
  undo_.setLevelsOfUndo(2);
  add(1);
  add(10);
  add(100);
  EXPECT_EQ(undo_.undoCount(), 2u);
  undo_.undo();
  undo_.undo();
  EXPECT_FALSE(undo_.canUndo());
  EXPECT_EQ(value_, 1) << "the oldest change is kept, no longer undoable";
}

// Disabling nests: after two disables and one enable, add(10) is still not recorded. Only 100 can
// be undone, leaving 11.
TEST_F(LongGroupTest, DisabledRegistrationKeepsNothing) {
  undo_.disableUndoRegistration();
  add(1);
  undo_.disableUndoRegistration();
  undo_.enableUndoRegistration();
  add(10);
  EXPECT_EQ(undo_.undoCount(), 0u);
  undo_.enableUndoRegistration();
  add(100);
  undo_.undo();
  EXPECT_EQ(value_, 11);
}

}  // namespace
}  // namespace qd
