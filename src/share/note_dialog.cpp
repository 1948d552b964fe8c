/*
 * Builds the note editor with its Post and Cancel buttons and wires them to the dialog's result.
 * The caller runs the dialog and reads the note once it is accepted.
 */
#include "share/note_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "uikit/localize.h"

namespace qd {

NoteDialog::NoteDialog(const QString& note, int itemCount, QWidget* parent)
    : QDialog(parent), editor_(new QPlainTextEdit(note)) {
  setWindowTitle(localize(QStringLiteral("Ledra")));
  editor_->setObjectName(QStringLiteral("note"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(localize(QStringLiteral("%1 items to Quilldesk")).arg(itemCount)));
  // The editor was created without a parent; adding it to the layout makes the dialog its owner.
  layout->addWidget(editor_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel);
  // The accept role makes a click on Post emit accepted, which closes the dialog with Accepted.
  QPushButton* post = buttons->addButton(localize(QStringLiteral("Post")), QDialogButtonBox::AcceptRole);
  post->setObjectName(QStringLiteral("post"));
  post->setDefault(true);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  resize(420, 220);
}

QString NoteDialog::note() const { return editor_->toPlainText(); }

}  // namespace qd
