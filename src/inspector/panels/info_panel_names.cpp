/*
 * Walks a fixed table of panel rules and keeps the names whose conditions hold for the document
 * and the settings.
 */
#include "inspector/panels/info_panel_names.h"

#include "platform/kit/value_text.h"

namespace qd {

namespace {

enum class Shown { Always, Booking };

struct PanelRule {
  const char* name;
  const char* setting;  // nullptr: no setting
  Shown shown;
};

// The order of the rows is the order of the panels. Each name must also be known to the panel
// registry, which is looked up by the same string.
constexpr PanelRule kPanels[] = {
    {"VXInfoInOutDoc", nullptr, Shown::Always},       {"VXInfoReference", "sShowReference", Shown::Always},
    {"VXInfoTitle", "sShowTitle", Shown::Always},     {"VXInfoDate", nullptr, Shown::Always},
    {"VXInfoGross", nullptr, Shown::Booking},         {"VXInfoTaxValues", "sShowTax", Shown::Booking},
    {"VXInfoContact", "sShowContact", Shown::Always}, {"VXInfoCategory", "sShowCategory", Shown::Always},
    {"VXInfoTags", "sShowTag", Shown::Always},        {"VXInfoNotes", "sShowNotes", Shown::Always},
    {"VXInfoPayment", "sShowPayment", Shown::Booking}, {"VXInfoBank", "sShowBank", Shown::Booking},
};

}  // namespace

QStringList infoPanelNames(const DocumentSchema& document, const SettingsSchema& settings, bool debug) {
  const bool booking = document.qyReadIsReceipt();
  QStringList names;
  for (const PanelRule& rule : kPanels) {
    // Both tests must pass: with sShowTax on, a document that is no receipt still gets no
    // VXInfoTaxValues.
    if (rule.shown == Shown::Booking && !booking) continue;
    if (rule.setting && !boolValue(settings.value(QString::fromLatin1(rule.setting)))) continue;
    names.append(QString::fromLatin1(rule.name));
  }
  if (debug) names.append(QStringLiteral("VXInfoDebug"));
  return names;
}

}  // namespace qd
