/*
 * Makes and checks 26-character uids, spreads numbered files over nested folders, and converts
 * file references and text bindings. Random and name-derived uids share one path: 16 bytes go
 * through base32Encode, so both have the same form and pass isUid. Numbered paths start as a digit
 * list from numberedPathComponents, whose last entry numberedFolderURL uses as the file name.
 */
#include "foundation/uid.h"

#include <QCryptographicHash>

#include "foundation/logger.h"
#include "platform/kit/files.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qd {

QString base32Encode(const QByteArray& bytes) {
  QString out;
  // Integer form of ceil(8n/5): 16 bytes give 132 / 5 = 26.
  out.reserve((bytes.size() * 8 + 4) / 5);
  uint64_t accumulator = 0;
  int pending = 0;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    // Used bits are never cleared; they drift upwards and the mask of 31 hides them. At most 4
    // bits wait before a byte is added, so the 64-bit width is ample.
    accumulator = (accumulator << 8) | byte;
    pending += 8;
    while (pending >= 5) {
      pending -= 5;
      out += QLatin1Char(kBase32Alphabet[(accumulator >> pending) & 31]);
    }
  }
  // Sixteen bytes leave 128 - 25 * 5 = 3 bits, shifted left by 2 to fill the last character.
  if (pending > 0) out += QLatin1Char(kBase32Alphabet[(accumulator << (5 - pending)) & 31]);
  return out;
}

QByteArray uuidBytes(const QUuid& uuid) { return uuid.toRfc4122(); }

QString qyUUID() { return base32Encode(uuidBytes(QUuid::createUuid())); }

bool isUid(const QString& text) {
  if (text.size() != 26) return false;
  // The null check is needed because strchr also finds the terminating zero of the alphabet.
  // Upper-case letters fail.
  for (QChar c : text)
    if (c.isNull() || c.unicode() > 127 || !std::strchr(kBase32Alphabet, c.toLatin1())) return false;
  return true;
}

QString uidForName(const QString& name) {
  // Cutting the 32-byte hash to 16 bytes gives the length of a UUID, hence 26 characters.
  return base32Encode(QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).left(16));
}

QStringList numberedPathComponents(int64_t n, int64_t base) {
  if (n < 0 || base < 2) {
    // Every caller passes an index counting up from 0: anything else is a programming error.
    std::fputs("Only numbers >= 0 supported\n", stderr);
    std::abort();
  }
  QStringList digits;
  // The body runs at least once, so 0 yields the digit "0" and the result "1", "0".
  do {
    digits.prepend(QString::number(n % base));
    n /= base;
  } while (n != 0);
  // The leading count keeps lengths apart: 999 gives 1/999 and 1000 gives 2/1/0.
  digits.prepend(QString::number(digits.size()));
  return digits;
}

QUrl numberedFolderURL(const QUrl& folder, int64_t number, bool doNotCreate, const QString& suffix) {
  QStringList components = numberedPathComponents(number);
  // The list holds at least a count and one digit, so takeLast always has an entry. 1234567 ends
  // up as 3/1/234/567 plus the suffix.
  const QString last = components.takeLast();
  QString path = folder.toLocalFile();
  for (const QString& component : components) path += QLatin1Char('/') + component;
  if (!doNotCreate) makeDirs(path);
  return QUrl::fromLocalFile(path + QLatin1Char('/') + last + suffix);
}

std::optional<QUrl> qyFileURL(const Value& reference) {
  if (reference.isUrl()) {
    const QUrl url = reference.toUrl();
    return url.isLocalFile() ? std::optional<QUrl>(url) : std::nullopt;
  }
  if (reference.isBytes()) {
    LumoLogger::log().warn(QStringLiteral("qyFileURL bookmark extraction for %1 failed: %2")
                               .arg(QString::fromLatin1(reference.toBytes().toHex()),
                                    QStringLiteral("bookmarks are not supported on this platform")));
    return std::nullopt;
  }
  if (reference.isString()) return QUrl::fromLocalFile(reference.toString());
  return std::nullopt;
}

std::optional<QString> qyFilePath(const Value& reference) {
  if (reference.isUrl() && reference.toUrl().isLocalFile()) return reference.toUrl().toLocalFile();
  if (reference.isString()) return reference.toString();
  return std::nullopt;
}

// Copies both functions, so the result does not depend on the life of the binding passed in.
// Clearing a field writes an empty text, never "none".
TextBinding orEmpty(OptionalTextBinding binding) {
  return TextBinding{
      [get = binding.get] { return get().value_or(QString()); },
      [set = binding.set](const QString& text) { set(text); },
  };
}

}  // namespace qd
