/*
 * Actions collect in one open group, which moves to a stack when the outermost grouping ends or a
 * replay finishes. The undoing and redoing flags decide where a registration lands, so they stay
 * set from before the first replayed action until after the closing checkpoint. Long groups use
 * the same stacks: a marker group sits at either end, and a pass keeps replaying from the first
 * marker it meets to the second.
 */
#include "platform/store/undo_manager.h"

#include "platform/kit/log.h"

namespace qd {
namespace {

void logUndo(int level, const char* function, int line, const QString& message) {
  LumoLog::shared().logLevel(level, __FILE__, function, line, std::nullopt, message);
}

// The Edit menu's name for a long group; translated where menus are built.
const char* const kLongGroupActionName = "Import";

}  // namespace

void UndoManager::beginUndoGrouping() { ++groupingLevel_; }

void UndoManager::endUndoGrouping() {
  if (groupingLevel_ == 0) {
    logUndo(kLogWarning, __func__, __LINE__, "endUndoGrouping without beginUndoGrouping");
    return;
  }
  if (--groupingLevel_ > 0) return;
  if (checkpoint_ && !undoing_ && !redoing_) checkpoint_();
  if (!open_.actions.empty()) {
    if (!undoing_ && !redoing_) redoStack_.clear();
    push(targetStack(), std::move(open_));
  }
  open_ = Group{};
}

void UndoManager::registerUndo(Action action) {
  if (disabled_ > 0) return;
  if (groupingLevel_ > 0 || undoing_ || redoing_) {
    open_.actions.push_back(std::move(action));
    return;
  }
  redoStack_.clear();
  push(undoStack_, Group{{std::move(action)}, {}});
}

void UndoManager::push(std::vector<Group>& stack, Group group) {
  stack.push_back(std::move(group));
  trim(stack);
}

// New groups are appended, so the oldest are at the front: with a bound of 3 and 5 groups, the
// first 2 are erased.
void UndoManager::trim(std::vector<Group>& stack) const {
  if (levelsOfUndo_ > 0 && stack.size() > levelsOfUndo_)
    stack.erase(stack.begin(), stack.begin() + static_cast<std::ptrdiff_t>(stack.size() - levelsOfUndo_));
}

void UndoManager::setLevelsOfUndo(size_t levels) {
  levelsOfUndo_ = levels;
  trim(undoStack_);
  trim(redoStack_);
}

void UndoManager::setActionName(const QString& name) {
  if (groupingLevel_ > 0 || undoing_ || redoing_) open_.name = name;
  else if (!undoStack_.empty()) undoStack_.back().name = name;
}

QString UndoManager::undoActionName() const { return undoStack_.empty() ? QString() : undoStack_.back().name; }
QString UndoManager::redoActionName() const { return redoStack_.empty() ? QString() : redoStack_.back().name; }

bool UndoManager::canUndo() const { return groupingLevel_ == 0 && !undoStack_.empty(); }
bool UndoManager::canRedo() const { return groupingLevel_ == 0 && !redoStack_.empty(); }

void UndoManager::replay(std::vector<Group>& from, std::vector<Group>& to, bool& flag) {
  if (groupingLevel_ > 0) return;
  // Changes not yet turned into actions belong before the step being undone.
  if (checkpoint_) checkpoint_();
  // Tested only after the checkpoint, which may push a newer undo group or, by registering outside
  // undo and redo, empty the redo stack.
  if (from.empty()) return;
  Group group = std::move(from.back());
  from.pop_back();
  flag = true;
  open_ = Group{{}, group.name};
  // The last registered action runs first: changes A, B are reverted as B, A. Their opposites are
  // registered in that order, so a redo, reversed again, makes A before B.
  for (auto it = group.actions.rbegin(); it != group.actions.rend(); ++it) (*it)();
  // The flag is still set here, so what the actions changed joins the group for the opposite stack
  // instead of becoming a new undo step.
  if (checkpoint_) checkpoint_();
  flag = false;
  if (!open_.actions.empty()) push(to, std::move(open_));
  open_ = Group{};
}

void UndoManager::undo() { replay(undoStack_, redoStack_, undoing_); }
void UndoManager::redo() { replay(redoStack_, undoStack_, redoing_); }

void UndoManager::removeAllActions() {
  undoStack_.clear();
  redoStack_.clear();
  open_ = Group{};
}

void VXUndoManager::beginLongGroup() {
  std::lock_guard guard(lock_);
  if (groupActive_) return;
  logUndo(kLogDebug, __func__, __LINE__, "Undo: Begin Long Group");
  groupActive_ = true;
  addMarkerGroup("begin");
}

void VXUndoManager::endLongGroup() {
  std::lock_guard guard(lock_);
  if (!groupActive_) return;
  logUndo(kLogDebug, __func__, __LINE__, "Undo: End Long Group");
  groupActive_ = false;
  addMarkerGroup("end");
}

void VXUndoManager::addMarkerGroup(const QString& marker) {
  beginUndoGrouping();
  setActionName(kLongGroupActionName);
  registerUndo([this, marker] { longGroupMarker(marker); });
  endUndoGrouping();
}

// Flips the flag whichever marker is met: an undo enters at "end" and leaves at "begin", a redo
// the other way round. Registering itself again puts the marker on the opposite stack.
void VXUndoManager::longGroupMarker(const QString& marker) {
  undoInsideLongGroup_ = !undoInsideLongGroup_;
  logUndo(kLogDebug, __func__, __LINE__,
          QString("Undo: Long Marker = %1 | %2").arg(undoInsideLongGroup_ ? "YES" : "NO", marker));
  registerUndo([this, marker] { longGroupMarker(marker); });
}

bool VXUndoManager::canUndo() const { return !groupActive_ && UndoManager::canUndo(); }
bool VXUndoManager::canRedo() const { return !groupActive_ && UndoManager::canRedo(); }

// A long group still open is closed first, so that an undo meets its end marker; the lock is
// recursive because endLongGroup takes it too. With two groups between the markers, an undo runs
// four times: marker, two groups, marker.
void VXUndoManager::pass(bool undoPass) {
  std::lock_guard guard(lock_);
  endLongGroup();
  int count = 0;
  do {
    if (undoPass) UndoManager::undo();
    else UndoManager::redo();
    ++count;
  } while (undoInsideLongGroup_ && (undoPass ? UndoManager::canUndo() : UndoManager::canRedo()));
  logUndo(kLogDebug, __func__, __LINE__, QString("Undo: %1, %2 times").arg(undoPass ? "undo" : "redo").arg(count));
  // The stack can run out before the second marker, for instance when the bound has dropped the
  // begin group; the next pass must not start as if inside.
  undoInsideLongGroup_ = false;
}

void VXUndoManager::undo() { pass(true); }
void VXUndoManager::redo() { pass(false); }

void VXUndoManager::removeAllActions() {
  groupActive_ = false;
  undoInsideLongGroup_ = false;
  logUndo(kLogDebug, __func__, __LINE__, "Undo: removeAllActions");
  UndoManager::removeAllActions();
}

}  // namespace qd
