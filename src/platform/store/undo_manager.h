// Undo managers of object contexts.
//
// UndoManager keeps groups of undo actions on an undo and a redo stack. What an action
// registers while it is being undone goes to the redo stack, and the other way round, so
// an action that reverts a change by making the opposite change is redoable without more
// code. Checkpoint observers run before a group closes; object contexts use them to turn
// their pending changes into undo actions inside the group being undone or redone.
//
// VXUndoManager adds long groups: everything between beginLongGroup and endLongGroup is
// undone and redone as one step (an import). Main thread only, except that long-group
// calls and undo/redo passes are also serialised by a lock of the manager.

#ifndef QUILLDESK_PLATFORM_STORE_UNDO_MANAGER_H_
#define QUILLDESK_PLATFORM_STORE_UNDO_MANAGER_H_

#include <QString>

#include <functional>
#include <mutex>
#include <vector>

namespace qd {

class UndoManager {
 public:
  using Action = std::function<void()>;

  UndoManager() = default;
  virtual ~UndoManager() = default;
  UndoManager(const UndoManager&) = delete;
  UndoManager& operator=(const UndoManager&) = delete;

  void beginUndoGrouping();
  void endUndoGrouping();
  int groupingLevel() const { return groupingLevel_; }
  // Adds to the open group; outside any group the action forms a group of its own.
  // A registration outside undo and redo clears the redo stack.
  void registerUndo(Action action);
  // Names the open group, or else the group on top of the stack being filled.
  void setActionName(const QString& name);
  QString undoActionName() const;
  QString redoActionName() const;

  virtual bool canUndo() const;
  virtual bool canRedo() const;
  virtual void undo();
  virtual void redo();
  virtual void removeAllActions();
  bool isUndoing() const { return undoing_; }
  bool isRedoing() const { return redoing_; }
  size_t undoCount() const { return undoStack_.size(); }

  // The most groups the undo stack keeps; past it the oldest go, so a long session or a large
  // import does not hold every change it made until the library closes. 0: no bound.
  void setLevelsOfUndo(size_t levels);
  size_t levelsOfUndo() const { return levelsOfUndo_; }
  static constexpr size_t kDefaultLevelsOfUndo = 500;

  // While disabled (calls nest), registrations are dropped: for work no one can undo, such as
  // a command run from a shell.
  void disableUndoRegistration() { ++disabled_; }
  void enableUndoRegistration() {
    if (disabled_ > 0) --disabled_;
  }
  bool isUndoRegistrationEnabled() const { return disabled_ == 0; }

  void setCheckpoint(std::function<void()> checkpoint) { checkpoint_ = std::move(checkpoint); }

 private:
  struct Group {
    std::vector<Action> actions;
    QString name;
  };
  // Runs the top group of `from`, collecting what it registers into a group for `to`.
  void replay(std::vector<Group>& from, std::vector<Group>& to, bool& flag);
  std::vector<Group>& targetStack() { return undoing_ ? redoStack_ : undoStack_; }
  void push(std::vector<Group>& stack, Group group);
  // Drops the oldest groups past the bound.
  void trim(std::vector<Group>& stack) const;

  std::vector<Group> undoStack_;
  std::vector<Group> redoStack_;
  Group open_;
  int groupingLevel_ = 0;
  bool undoing_ = false;
  bool redoing_ = false;
  size_t levelsOfUndo_ = kDefaultLevelsOfUndo;
  int disabled_ = 0;
  std::function<void()> checkpoint_;
};

class VXUndoManager : public UndoManager {
 public:
  // Opens a long group unless one is open already.
  void beginLongGroup();
  // Closes the open long group; nothing without one.
  void endLongGroup();
  // The marker entry of a long group's first and last group; registers itself again.
  void longGroupMarker(const QString& marker);

  bool canUndo() const override;
  bool canRedo() const override;
  void undo() override;
  void redo() override;
  void removeAllActions() override;
  bool isLongGroupActive() const { return groupActive_; }

 private:
  void addMarkerGroup(const QString& marker);
  void pass(bool undoPass);

  std::recursive_mutex lock_;
  bool groupActive_ = false;
  bool undoInsideLongGroup_ = false;
};

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_STORE_UNDO_MANAGER_H_
