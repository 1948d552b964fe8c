// Click-to-assign: what a click on a value found in a document's PDF does to the document.
// An amount sets the gross, or in tax mode the tax: the clicked amount (plus the current tax,
// unset counting 0, in add mode) with the rate it makes of the gross, rounded to one decimal;
// a rate the library lists replaces every tax line by that rate's, any other leaves the tax
// without lines. There is no rate without a gross or when the tax is not below the gross. A
// date sets the document date (its day), an IBAN the IBAN, an identifier the title. The
// document's context is saved after the change (a failed save is reported by the save).
// On the document's context queue.

#ifndef QUILLDESK_INSPECTOR_DETAIL_CLICK_TO_ASSIGN_H_
#define QUILLDESK_INSPECTOR_DETAIL_CLICK_TO_ASSIGN_H_

#include "import/parsers/vx_found_element.h"
#include "model/document_schema.h"

#include <optional>
#include <vector>

namespace qd {

enum class FoundKind { Amount, Date, Iban, Identifier, Other };

struct ClickModes {
  bool tax = false;  // Alt held, or a tax field being edited
  bool add = false;  // Shift or Ctrl held
};

// The rate in percent that tax makes of gross, rounded to one decimal; none without a gross,
// or when the tax is not below the gross.
std::optional<Decimal> rateFromGrossWithTax(const std::optional<Decimal>& gross, const Decimal& tax);

// Applies the click; false when the kind changes nothing.
bool assignFoundValue(DocumentSchema& document, FoundKind kind, const VXFoundElement& element, ClickModes modes,
                      const std::vector<double>& taxRates);

}  // namespace qd

#endif  // QUILLDESK_INSPECTOR_DETAIL_CLICK_TO_ASSIGN_H_
