// LibrarySettingsPane: the base of the sections of the library settings form. A pane keeps
// its library weakly and shows the library's shared settings record, fetched (or made and
// saved) when the pane is made. It follows the record through one SettingsRecordObserver
// (local edits, the window's menu, changes merged by sync) and shows the new values with the
// signals of its widgets blocked, so showing a value never writes it back. Panes write only
// from the widgets' user-edit signals. Main thread only.

#ifndef QUILLDESK_SETTINGS_LIBRARY_LIBRARY_SETTINGS_PANE_H_
#define QUILLDESK_SETTINGS_LIBRARY_LIBRARY_SETTINGS_PANE_H_

#include "settings/tokens/settings_record_observer.h"

#include <QWidget>

#include <memory>

namespace qd {

class VXLedraLibrary;

class LibrarySettingsPane : public QWidget {
  Q_OBJECT

 public:
  // The library must have a main object context.
  explicit LibrarySettingsPane(const std::shared_ptr<VXLedraLibrary>& library, QWidget* parent = nullptr);
  ~LibrarySettingsPane() override;

  std::shared_ptr<VXLedraLibrary> library() const { return library_.lock(); }
  // The shared settings record; null once the library has gone.
  std::shared_ptr<SettingsSchema> settings() const;

 protected:
  // Calls showSettings now and whenever the record changes. Subclasses call it last in
  // their constructor.
  void followSettings();
  // Puts the stored values into the widgets; their signals are blocked meanwhile.
  virtual void showSettings(const SettingsSchema& settings) = 0;

 private:
  void refresh();

  std::weak_ptr<VXLedraLibrary> library_;
  std::unique_ptr<SettingsRecordObserver> observer_;
};

}  // namespace qd

#endif  // QUILLDESK_SETTINGS_LIBRARY_LIBRARY_SETTINGS_PANE_H_
