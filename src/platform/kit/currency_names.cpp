#include "platform/kit/currency_names.h"

#include <unicode/ucurr.h>

#include <QLocale>

namespace qd {
namespace {

QString currencyName(const QString& code, UCurrNameStyle style) {
  if (code.size() != 3) return code;
  const QByteArray locale = QLocale().name().toLatin1();
  UBool isChoiceFormat = false;
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  const UChar* name = ucurr_getName(reinterpret_cast<const UChar*>(code.utf16()), locale.constData(), style,
                                    &isChoiceFormat, &length, &status);
  // ICU answers an unknown code with the code itself and a warning, which is what we give too.
  if (U_FAILURE(status) || !name) return code;
  return QString(reinterpret_cast<const QChar*>(name), length);
}

}  // namespace

QString currencyDisplayName(const QString& code) { return currencyName(code, UCURR_LONG_NAME); }
QString currencySymbol(const QString& code) { return currencyName(code, UCURR_SYMBOL_NAME); }

}  // namespace qd
