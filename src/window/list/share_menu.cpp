/*
 * Builds the share menu and carries out the choice made in it. An "Open With" or e-mail item
 * stores just a service string, either a desktop entry id or the mail constant. When triggered, it
 * passes itself to the target's doPerformSharedItem, which is expected to call performShareItem
 * with the files. The Exec line is looked up again at that point, so the menu holds no command
 * lines.
 */
#include "window/list/share_menu.h"

#include "foundation/logger.h"
#include "platform/kit/desktop_entries.h"
#include "uikit/localize.h"

#include <QAction>
#include <QMenu>
#include <QMimeDatabase>
#include <QProcess>

namespace qd {

namespace {

const QString kServiceKey = QStringLiteral("service");
const QString kMailService = QStringLiteral("mail");

bool isOurs(const QString& id, const QString& name) {
  return id.startsWith(QStringLiteral("quilldesk"), Qt::CaseInsensitive) || name == QStringLiteral("Ledra") ||
         name == QStringLiteral("Ledra Debug");
}

// The action is called by name through the meta-object system, so it must be invokable on the
// target and take one QObject*. The lambda keeps the bare pointer, so the name must outlive the
// menu, as a string literal does.
void addCommand(QMenu* menu, QObject* target, const QString& title, const char* action) {
  QAction* item = menu->addAction(localize(title));
  QObject::connect(item, &QAction::triggered, target,
                   [target, item, action] { QMetaObject::invokeMethod(target, action, Q_ARG(QObject*, item)); });
}

// The title arrives already localized, because the caller inserts the application name into it.
void addShareItem(QMenu* menu, QObject* target, const QString& title, const QString& service) {
  QAction* item = menu->addAction(title);
  item->setData(QVariantMap{{kServiceKey, service}});
  QObject::connect(item, &QAction::triggered, target, [target, item] {
    QMetaObject::invokeMethod(target, "doPerformSharedItem", Q_ARG(QObject*, item));
  });
}

}  // namespace

std::vector<OpenWithApplication> applicationsForMimeType(const QString& mimeType) {
  std::vector<OpenWithApplication> applications;
  for (const DesktopEntry& entry : installedDesktopEntries()) {
    const QString name = entry.value(QStringLiteral("Name"));
    const QString exec = entry.value(QStringLiteral("Exec"));
    if (!entry.mimeTypes().contains(mimeType) || exec.isEmpty() ||
        entry.value(QStringLiteral("NoDisplay")) == QLatin1String("true") || isOurs(entry.id, name))
      continue;
    applications.push_back({entry.id, name.isEmpty() ? entry.id : name, exec});
  }
  return applications;
}

// With the files a.pdf and b.pdf in /tmp, "app --new %F" gives app, --new, /tmp/a.pdf, /tmp/b.pdf,
// while "app --file=%f" gives app, --file=/tmp/a.pdf.
QStringList execArguments(const QString& exec, const QList<QUrl>& files) {
  QStringList arguments;
  for (const QString& word : QProcess::splitCommand(exec)) {
    // The list codes expand just when they are a whole word, since each file has to become an
    // argument of its own.
    if (word == u"%F" || word == u"%U") {
      for (const QUrl& file : files) arguments << (word == u"%F" ? file.toLocalFile() : file.toString());
      continue;
    }
    QString expanded;
    for (qsizetype i = 0; i < word.size(); ++i) {
      // A percent sign that ends the word has no code after it and is kept as text.
      if (word[i] != u'%' || i + 1 == word.size()) {
        expanded += word[i];
        continue;
      }
      const QChar code = word[++i];
      if (code == u'%') expanded += u'%';
      else if (code == u'f' && !files.isEmpty()) expanded += files.first().toLocalFile();
      else if (code == u'u' && !files.isEmpty()) expanded += files.first().toString();
    }
    // A word that was nothing but a dropped code, such as %i, would otherwise reach the program as
    // an empty argument.
    if (!expanded.isEmpty()) arguments << expanded;
  }
  return arguments;
}

QMenu* buildShareMenu(QObject* target, const DocumentList& documents) {
  auto* menu = new QMenu();
  addCommand(menu, target, QStringLiteral("Export..."), "doExport");
  addCommand(menu, target, QStringLiteral("Report..."), "doReport");
  menu->addSeparator();
  addCommand(menu, target, QStringLiteral("Print Documents..."), "doPrintDocuments");
  addCommand(menu, target, QStringLiteral("Print Documents Formatted..."), "doPrintFormatted");
  menu->addSeparator();
  // The first document with a stored file decides the type; without one the menu ends with the
  // print commands.
  std::optional<QUrl> file;
  for (const DocumentPtr& document : documents)
    if ((file = document->qyAssetFileUrl())) break;
  if (!file) return menu;
  const QString type = QMimeDatabase().mimeTypeForFile(file->toLocalFile()).name();
  for (const OpenWithApplication& application : applicationsForMimeType(type))
    addShareItem(menu, target, localize(QStringLiteral("Open With %@")).replace(QStringLiteral("%@"), application.name),
                 application.desktopId);
  addShareItem(menu, target, localize(QStringLiteral("E-Mail")), kMailService);
  return menu;
}

void performShareItem(QAction* item, const QList<QUrl>& files) {
  const QString service = item->data().toMap().value(kServiceKey).toString();
  if (service.isEmpty() || files.isEmpty()) return;
  QStringList arguments;
  if (service == kMailService) {
    arguments << QStringLiteral("xdg-email");
    for (const QUrl& file : files) arguments << QStringLiteral("--attach") << file.toLocalFile();
  } else {
    // If the entry has been removed since the menu was built, arguments stays empty and the
    // warning below is logged.
    for (const DesktopEntry& entry : installedDesktopEntries())
      if (entry.id == service) arguments = execArguments(entry.value(QStringLiteral("Exec")), files);
  }
  if (arguments.isEmpty() || !QProcess::startDetached(arguments.first(), arguments.mid(1)))
    LumoLogger::log().log(QStringLiteral("#share cannot start %1").arg(service), kLogWarning);
}

}  // namespace qd
