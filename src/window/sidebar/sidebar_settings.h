// What a build of the sidebar reads of the library's settings records and the user
// defaults, taken on the main thread so that the build itself touches no main-context record.

#ifndef QUILLDESK_WINDOW_SIDEBAR_SIDEBAR_SETTINGS_H_
#define QUILLDESK_WINDOW_SIDEBAR_SIDEBAR_SETTINGS_H_

#include <QString>

namespace qd {

class VXLedraLibrary;

inline const QString kShowUnconfirmedDefaultsKey = QStringLiteral("ShowUnconfirmed");

struct SidebarSettings {
  bool showPayment = false;
  bool showContact = false;
  bool showCategory = false;
  bool showTag = false;
  bool paymentDateSignificant = false;
  int journal = 1;  // months per period as stored, read as 1 below 1
  int financialYearDay = 1;
  int financialYearMonth = 1;
  float importDateRecent = 0;  // seconds since 1970; 0: not set
  bool showArchived = false;   // this device's lShowArchived
  bool showUnconfirmed = false;
  // The library's context has changes not yet in the store: builds and counts then read
  // records instead of grouping in the store.
  bool unsavedChanges = true;
};

// Main thread. A library without settings records gives the defaults above.
SidebarSettings sidebarSettingsOf(VXLedraLibrary& library);

}  // namespace qd

#endif  // QUILLDESK_WINDOW_SIDEBAR_SIDEBAR_SETTINGS_H_
