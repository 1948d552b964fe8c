// quilldesk-share [--note TEXT] [--no-dialog] ITEM…: packs files and web links into an
// import package and hands it to Quilldesk, which imports them without coming forward.
// Exit codes: 0 once Quilldesk has the package, 1 on a failure (said on stderr), 2 when the
// user cancelled or the command line is wrong.

#include <QApplication>
#include <QCommandLineParser>
#include <QDBusConnection>
#include <QDir>
#include <QTextStream>

#include "foundation/app_info.h"
#include "share/import_package_writer.h"
#include "share/note_dialog.h"
#include "share/package_hand_off.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  qd::registerApplicationInfo(QStringLiteral("Quilldesk"), QStringLiteral(QUILLDESK_VERSION));
  QGuiApplication::setDesktopFileName(QStringLiteral("org.quilldesk.Quilldesk.Share"));
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Shares files and web links with Quilldesk."));
  parser.addHelpOption();
  const QCommandLineOption note(QStringLiteral("note"), QStringLiteral("The note of the imported documents."),
                                QStringLiteral("text"));
  const QCommandLineOption noDialog(QStringLiteral("no-dialog"), QStringLiteral("Asks for no note."));
  parser.addOptions({note, noDialog});
  parser.addPositionalArgument(QStringLiteral("items"), QStringLiteral("Files and web links."), QStringLiteral("ITEM…"));
  QTextStream err(stderr);
  if (!parser.parse(app.arguments())) {
    err << parser.errorText() << '\n';
    return 2;
  }
  if (parser.isSet(QStringLiteral("help"))) parser.showHelp(0);
  const QStringList arguments = parser.positionalArguments();
  if (arguments.isEmpty()) {
    err << "Nothing to share given\n";
    return 2;
  }
  QString text = parser.value(note);
  if (!parser.isSet(noDialog)) {
    qd::NoteDialog dialog(text, arguments.size());
    if (dialog.exec() != QDialog::Accepted) return 2;
    text = dialog.note();
  }
  if (text.isEmpty()) text = qd::kDefaultShareNote;
  QString error;
  const std::optional<qd::WrittenPackage> package =
      qd::writeImportPackage(qd::sharePackageFolder(), qd::sharedItemsOf(arguments), text, &error);
  if (!package) {
    err << error << '\n';
    return 1;
  }
  if (std::optional<QString> failure =
          qd::handOffImportPackage(QDBusConnection::sessionBus(), package->path, qd::applicationProgram())) {
    err << *failure << '\n';
    return 1;
  }
  return 0;
}
