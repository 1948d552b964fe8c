// The dashboard's tax button: hands the VAT advance return of the dashboard's bookings to the
// German tax-return application as a "*.steuerimport" property list.
//
// That application exists for another desktop only; here it counts as installed when a
// desktop application is registered for the MIME type application/x-steuerimport, and the
// file is opened with that application. Without one the button offers the product's web page
// (the user default kSteuerAppHomepageKey). Before the first hand-off of each run the user
// accepts a disclaimer; the first acceptance ever is kept in the user defaults.
//
// Main thread only.

#ifndef QUILLDESK_WINDOW_DASHBOARD_VAT_HANDOFF_H_
#define QUILLDESK_WINDOW_DASHBOARD_VAT_HANDOFF_H_

#include "platform/kit/value.h"
#include "window/dashboard/dashboard_document.h"

#include <QString>
#include <QWidget>

#include <vector>

class QMessageBox;

namespace qd {

inline const QString kSteuerimportMimeType = QStringLiteral("application/x-steuerimport");
inline const QString kSteuerAppHomepageKey = QStringLiteral("SteuerAppHomepageURL");
inline const QString kSteuerAppDisclaimerAcceptedKey = QStringLiteral("SteuerAppDisclaimerAccepted");
inline const QString kSteuerAppDisclaimerAcceptedDateKey = QStringLiteral("SteuerAppDisclaimerAcceptedDate");
inline const QString kSteuerAppDisclaimerAcceptedTermKey = QStringLiteral("SteuerAppDisclaimerAcceptedTerm");

class VatHandoff {
 public:
  enum class Outcome {
    NotInstalled,  // the homepage alert is showing; nothing written
    Declined,      // the disclaimer was declined; nothing written
    WriteFailed,   // the file could not be written (reported in an alert)
    OpenFailed,    // written, but the application did not start (reported in an alert)
    Opened,
  };

  // Whether a desktop application is registered for kSteuerimportMimeType.
  static bool isSteuererklaerungInstalled();
  // Installed, or the user's region is Germany.
  static bool showsTaxButton();

  // doTax: the whole flow, alerts on window. path (when given) gets the file written.
  static Outcome run(QWidget* window, const std::vector<DashboardDocument>& documents, QString* path = nullptr);

  // The disclaimer as a modal alert: Accept sets the run's flag and, the first time ever,
  // the three user defaults; Decline writes kSteuerAppDisclaimerAcceptedKey as false.
  static bool askDisclaimer(QWidget* window);
  static bool disclaimerAcceptedThisRun();
  static void resetRunForTesting();

  // The property list, written atomically to a new "*.steuerimport" file in the private
  // temporary folder: its path, or empty and *error.
  static QString writeFile(const Value& propertyList, QString* error);

 private:
  static QMessageBox* alert(QWidget* window, const QString& title, const QString& text);
  // The window-modal alert of a failure: the message (an English key) and the error.
  static void reportFailure(QWidget* window, const QString& message, const QString& error);
};

}  // namespace qd

#endif  // QUILLDESK_WINDOW_DASHBOARD_VAT_HANDOFF_H_
