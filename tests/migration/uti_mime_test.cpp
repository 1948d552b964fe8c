/*
 * Checks that a known type identifier decides the MIME type by itself, that the extension is
 * consulted when the identifier is unknown, and that application/octet-stream is the answer when
 * neither helps.
 */
#include <gtest/gtest.h>

#include "library/migration/uti_mime.h"

namespace qd {
namespace {

TEST(UtiMimeTest, TypeIdentifiersGiveTheirMimeTypes) {
  struct Case {
    const char* uti;
    const char* extension;
    const char* mime;
  };
  const Case cases[] = {
      {"com.adobe.pdf", "", "application/pdf"},
      {"public.jpeg", "jpg", "image/jpeg"},
      {"public.png", "", "image/png"},
      {"public.data", "pdf", "application/octet-stream"},  // the type says nothing, and is believed
      {"com.example.unknown", "pdf", "application/pdf"},   // an unknown type: the extension decides
      {"com.example.unknown", "", "application/octet-stream"},
      {"", "", "application/octet-stream"},
  };
  for (const Case& c : cases) {
    // Compared as std::string, so that c.mime is matched by content and a failure prints readable
    // text.
    EXPECT_EQ(mimeForUTI(QString::fromLatin1(c.uti), QString::fromLatin1(c.extension)).toStdString(), c.mime)
        << c.uti << " " << c.extension;
  }
}

}  // namespace
}  // namespace qd
