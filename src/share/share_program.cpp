/*
 * Runs the share as one straight sequence in which each step can end it with an exit code. The
 * note comes from the option, then from the injected callback unless the dialog is turned off.
 * Nothing is written before the note is settled.
 */
#include "share/share_program.h"

#include <QCommandLineParser>
#include <QDBusConnection>

#include "share/import_package_writer.h"
#include "share/package_hand_off.h"

namespace qd {

int runShareProgram(const QStringList& arguments, const AskForNote& askForNote, QTextStream& out, QTextStream& err) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Shares files and web links with Quilldesk."));
  const QCommandLineOption help(QStringList{"h", "help"}, QStringLiteral("Shows this help."));
  const QCommandLineOption note(QStringLiteral("note"), QStringLiteral("The note of the imported documents."),
                                QStringLiteral("text"));
  const QCommandLineOption noDialog(QStringLiteral("no-dialog"), QStringLiteral("Asks for no note."));
  parser.addOptions({help, note, noDialog});
  parser.addPositionalArgument(QStringLiteral("items"), QStringLiteral("Files and web links."), QStringLiteral("ITEM…"));
  // parse() reports errors instead of ending the process, so errors and help are handled here. It
  // skips the first argument, which is why a program name is put in front.
  if (!parser.parse(QStringList{QStringLiteral("quilldesk-share")} + arguments)) {
    err << parser.errorText() << '\n';
    return 2;
  }
  if (parser.isSet(help)) {
    out << parser.helpText();
    return 0;
  }
  const QStringList items = parser.positionalArguments();
  if (items.isEmpty()) {
    err << "Nothing to share given\n";
    return 2;
  }
  QString text = parser.value(note);
  if (!parser.isSet(noDialog)) {
    std::optional<QString> posted = askForNote(text, items.size());
    if (!posted) return 2;
    text = *posted;
  }
  // Applied after the dialog, so a note the user clears also becomes the default.
  if (text.isEmpty()) text = kDefaultShareNote;
  QString error;
  const std::optional<WrittenPackage> package =
      writeImportPackage(sharePackageFolder(), sharedItemsOf(items), text, &error);
  if (!package) {
    err << error << '\n';
    return 1;
  }
  // A failed hand-off leaves the written package in the share folder.
  if (std::optional<QString> failure =
          handOffImportPackage(QDBusConnection::sessionBus(), package->path, applicationProgram())) {
    err << *failure << '\n';
    return 1;
  }
  return 0;
}

}  // namespace qd
