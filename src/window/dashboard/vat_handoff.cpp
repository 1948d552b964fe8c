/*
 * Takes the VAT return of the bookings to the desktop application registered for its MIME type.
 * run() goes through fixed steps: find the application, have the disclaimer accepted, write the
 * property list, open the file. The first step that fails decides the Outcome and ends the flow.
 * Acceptance lives in two places: a flag of this process, which run() asks, and the user defaults,
 * which keep a lasting record. The homepage and failure alerts do not block, so run() returns
 * while they are still showing; only the disclaimer waits for its answer.
 */
#include "window/dashboard/vat_handoff.h"

#include "foundation/logger.h"
#include "library/property_list.h"
#include "platform/kit/dates.h"
#include "platform/kit/private_temp_folder.h"
#include "platform/kit/user_defaults.h"
#include "uikit/localize.h"
#include "uikit/open_url.h"
#include "window/dashboard/vat_return.h"

#include <QFile>
#include <QGridLayout>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QUrl>

#include <gio/gio.h>

#include <atomic>

namespace qd {

namespace {

// The product page; a setting, since the address is the other maker's to change.
const QString kDefaultHomepage = QStringLiteral("https://www.steuererklaerung.de/");

// Starts as false in each process and is not filled from the user defaults, so an acceptance
// stored by an earlier run does not spare the user the question.
std::atomic<bool>& acceptedThisRun() {
  static std::atomic<bool> accepted = false;
  return accepted;
}

QString disclaimerText() {
  return localize(QStringLiteral(
      "Ledra is trying its best to create reasonable values for the tax report. But it cannot be made responsible "
      "for the correctness and completeness of data! In any case you have to verify and complete the data personally "
      "again. For open questions please contact your accountant."));
}

// The registered application, owned by the caller; null without one.
GAppInfo* registeredApplication() {
  // The bytes need a name of their own: constData() points into them and must stay valid during
  // the call below.
  const QByteArray type = kSteuerimportMimeType.toUtf8();
  // FALSE also admits applications that take only file paths, not URIs.
  return g_app_info_get_default_for_type(type.constData(), FALSE);
}

// Opens the file with the registered application; false and *error when it did not start.
bool openWithApplication(const QString& path, QString* error) {
  // Looked up again rather than passed on from run(): the registration can vanish while the
  // disclaimer is open, which then ends as an ordinary error.
  GAppInfo* application = registeredApplication();
  if (!application) {
    *error = QStringLiteral("no application for ") + kSteuerimportMimeType;
    return false;
  }
  GFile* file = g_file_new_for_path(QFile::encodeName(path).constData());
  // The list only points to the file. g_list_free() frees the nodes alone, so the file needs its
  // own unref below.
  GList* files = g_list_append(nullptr, file);
  // Must start as null: GLib fills it only on failure, and the test after the launch relies on
  // that.
  GError* failure = nullptr;
  const bool launched = g_app_info_launch(application, files, nullptr, &failure);
  if (failure) {
    *error = QString::fromUtf8(failure->message);
    g_error_free(failure);
  }
  g_list_free(files);
  g_object_unref(file);
  g_object_unref(application);
  return launched;
}

}  // namespace

bool VatHandoff::isSteuererklaerungInstalled() {
  GAppInfo* application = registeredApplication();
  if (!application) return false;
  // The lookup hands over a reference even when only its existence matters.
  g_object_unref(application);
  return true;
}

// In Germany the button shows without the application too; run() then offers the homepage.
bool VatHandoff::showsTaxButton() {
  return isSteuererklaerungInstalled() || QLocale().territory() == QLocale::Germany;
}

bool VatHandoff::disclaimerAcceptedThisRun() { return acceptedThisRun(); }
void VatHandoff::resetRunForTesting() { acceptedThisRun() = false; }

// Common base of the alerts that do not block. The box deletes itself when closed, so a caller
// adds its buttons, calls open() and keeps no pointer beyond that.
QMessageBox* VatHandoff::alert(QWidget* window, const QString& title, const QString& text) {
  auto* box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::NoButton, window);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
  return box;
}

// Translates the message itself, so callers pass the English key; the error text is shown as it
// comes.
void VatHandoff::reportFailure(QWidget* window, const QString& message, const QString& error) {
  QMessageBox* box = alert(window, localize(QStringLiteral("VAT-Tax")), localize(message));
  box->setObjectName(QStringLiteral("steuerAppFailureAlert"));
  box->setInformativeText(error);
  box->addButton(QMessageBox::Ok);
  box->open();
}

// Blocks in exec() until the user answers, so run() can go on with the result at once.
bool VatHandoff::askDisclaimer(QWidget* window) {
  const QString term = disclaimerText();
  QMessageBox box(QMessageBox::Warning, localize(QStringLiteral("Disclaimer of Liability")),
                  localize(QStringLiteral("Disclaimer of Liability")), QMessageBox::NoButton, window);
  QPushButton* accept = box.addButton(localize(QStringLiteral("Accept")), QMessageBox::AcceptRole);
  box.addButton(localize(QStringLiteral("Decline")), QMessageBox::RejectRole);
  box.setDefaultButton(accept);
  // The accessory view: the term, read-only, in a box of 400 × 140.
  auto* view = new QPlainTextEdit(term);
  view->setReadOnly(true);
  view->setObjectName(QStringLiteral("disclaimerText"));
  view->setFixedSize(400, 140);
  view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view->document()->setDocumentMargin(5);
  // The term goes into a new row under the box's own content, across all columns (span -1). The
  // layout makes the box the parent of the view, which is then deleted with it.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) grid->addWidget(view, grid->rowCount(), 0, 1, -1);
  box.exec();
  UserDefaults& defaults = UserDefaults::standard();
  // Compares the button, since exec() gives no usable code for custom buttons. Closing the box
  // without Accept counts as declining.
  if (box.clickedButton() != accept) {
    // Also overwrites an earlier true. The next acceptance then counts as a first one and stores a
    // new date and term.
    defaults.setValue(kSteuerAppDisclaimerAcceptedKey, Value(false));
    LumoLogger::log().info(QStringLiteral("User declined the following term: %1").arg(term));
    return false;
  }
  LumoLogger::log().info(QStringLiteral("User accepted the following term: %1").arg(term));
  acceptedThisRun() = true;
  // While the stored value is true, the date and the term of that earlier acceptance stay
  // untouched.
  if (!defaults.boolValue(kSteuerAppDisclaimerAcceptedKey)) {
    defaults.setValue(kSteuerAppDisclaimerAcceptedKey, Value(true));
    defaults.setValue(kSteuerAppDisclaimerAcceptedDateKey, Value(Clock::now()));
    defaults.setValue(kSteuerAppDisclaimerAcceptedTermKey, Value(term));
  }
  return true;
}

QString VatHandoff::writeFile(const Value& propertyList, QString* error) {
  const QString path = privateTempFolderFileNameWithSuffix(QStringLiteral("UStVA.steuerimport"));
  if (path.isEmpty()) {
    *error = QStringLiteral("no private temporary folder");
    return {};
  }
  // Writes to a temporary file that takes the final name only in commit(), so the application
  // cannot meet a half-written file. A failed write skips commit(), and the target is not created.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(writePropertyList(propertyList)) < 0 || !file.commit()) {
    *error = file.errorString();
    return {};
  }
  LumoLogger::log().dump("path", path);
  return path;
}

VatHandoff::Outcome VatHandoff::run(QWidget* window, const std::vector<DashboardDocument>& documents, QString* path) {
  if (!isSteuererklaerungInstalled()) {
    QMessageBox* box = alert(window, localize(QStringLiteral("VAT-Tax")),
                             localize(QStringLiteral("Ledra supports German VAT registration through the third party "
                                                     "app Steuerklärung.app.\n\nOpen product homepage?")));
    box->setIcon(QMessageBox::Question);
    QPushButton* open = box->addButton(localize(QStringLiteral("Open")), QMessageBox::AcceptRole);
    box->addButton(localize(QStringLiteral("Cancel")), QMessageBox::RejectRole);
    box->setObjectName(QStringLiteral("steuerAppHomepageAlert"));
    // The answer comes after run() has returned NotInstalled, so the page is opened from here.
    QObject::connect(box, &QMessageBox::finished, box, [box, open] {
      if (box->clickedButton() == open)
        qyOpenUrl(QUrl(UserDefaults::standard().stringValue(kSteuerAppHomepageKey, kDefaultHomepage)));
    });
    box->open();
    return Outcome::NotInstalled;
  }
  // The disclaimer is asked only while the run's flag is unset; a decline leaves it unset, so the
  // next click asks again.
  if (!acceptedThisRun() && !askDisclaimer(window)) return Outcome::Declined;
  QString error;
  const QString written = writeFile(vatReturn(documents), &error);
  // Set before the check, so a failed write leaves the caller an empty path. After OpenFailed it
  // still names the written file.
  if (path) *path = written;
  if (written.isEmpty()) {
    LumoLogger::log().warn(QStringLiteral("#vat The hand-off file could not be written: ") + error);
    reportFailure(window, QStringLiteral("The file for the tax application could not be written."), error);
    return Outcome::WriteFailed;
  }
  if (!openWithApplication(written, &error)) {
    LumoLogger::log().warn(QStringLiteral("#vat The tax application did not open %1: %2").arg(written, error));
    reportFailure(window, QStringLiteral("The tax application could not be opened."), error);
    return Outcome::OpenFailed;
  }
  return Outcome::Opened;
}

}  // namespace qd
