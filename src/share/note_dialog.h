// The dialog in which the user adds a note to what is shared, titled "Ledra" in the
// interface language; Post takes it, Cancel ends the share with nothing written.
//
// Main thread only.

#ifndef QUILLDESK_SHARE_NOTE_DIALOG_H_
#define QUILLDESK_SHARE_NOTE_DIALOG_H_

#include <QDialog>

class QPlainTextEdit;

namespace qd {

class NoteDialog : public QDialog {
  Q_OBJECT

 public:
  NoteDialog(const QString& note, int itemCount, QWidget* parent = nullptr);
  QString note() const;
  QPlainTextEdit* editor() const { return editor_; }

 private:
  QPlainTextEdit* editor_;
};

}  // namespace qd

#endif  // QUILLDESK_SHARE_NOTE_DIALOG_H_
