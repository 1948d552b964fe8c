// quilldesk-share [--note TEXT] [--no-dialog] ITEM…: packs files and web links into an
// import package and hands it to Quilldesk, which imports them without coming forward.

#include <QApplication>
#include <QTextStream>

#include "foundation/app_info.h"
#include "share/note_dialog.h"
#include "share/share_program.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  qd::registerApplicationInfo(QStringLiteral("Quilldesk"), QStringLiteral(QUILLDESK_VERSION));
  QGuiApplication::setDesktopFileName(QStringLiteral("org.quilldesk.Quilldesk.Share"));
  QTextStream out(stdout);
  QTextStream err(stderr);
  return qd::runShareProgram(
      app.arguments().mid(1),
      [](const QString& note, int count) -> std::optional<QString> {
        qd::NoteDialog dialog(note, count);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.note();
      },
      out, err);
}
