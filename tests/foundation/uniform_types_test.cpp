// Type identifiers of MIME types and back, with their file-name extensions.

#include "platform/kit/uniform_types.h"

#include <gtest/gtest.h>

namespace qd {
namespace {

TEST(UniformTypesTest, KnownTypesTranslateBothWays) {
  struct Case {
    const char* mime;
    const char* uti;
    const char* extension;
  };
  // Each row is checked in both directions. The extension is one fixed choice where several are
  // common, such as jpeg and not jpg.
  const Case cases[] = {
      {"application/pdf", "com.adobe.pdf", "pdf"},     {"image/jpeg", "public.jpeg", "jpeg"},
      {"image/png", "public.png", "png"},              {"application/xml", "public.xml", "xml"},
      {"message/rfc822", "com.apple.mail.email", "eml"}, {"application/json", "public.json", "json"},
  };
  for (const Case& c : cases) {
    // The result is optional, and one without a value is unequal to any string, so a missing
    // translation fails here too.
    EXPECT_EQ(utiForMIME(c.mime), QString(c.uti)) << c.mime;
    EXPECT_EQ(mimeForUTI(c.uti), QString(c.mime)) << c.uti;
    EXPECT_EQ(filenameExtensionForUTI(c.uti), QString(c.extension)) << c.uti;
  }
}

TEST(UniformTypesTest, AliasesNameTheirCanonicalType) {
  // Several MIME types may share an identifier, but the way back gives one: image/jpg leads to
  // public.jpeg, which translates to image/jpeg.
  for (const char* jpeg : {"image/jpg", "image/pjpeg"}) EXPECT_EQ(utiForMIME(jpeg), QString("public.jpeg")) << jpeg;
  EXPECT_EQ(utiForMIME("application/x-pdf"), QString("com.adobe.pdf"));
  EXPECT_EQ(utiForMIME("text/xml"), QString("public.xml"));
}

TEST(UniformTypesTest, TypesOutsideTheTableHaveNoTranslation) {
  // Unknown input gives no value, not some generic type, so callers have to handle that case.
  for (const char* mime : {"", "application/octet-stream", "application/x-quilldesk-unknown", "not a type"})
    EXPECT_FALSE(utiForMIME(mime)) << mime;
  // "application/pdf" is a known MIME type but no identifier, so a lookup in this direction must
  // not find it.
  for (const char* uti : {"", "public.data", "dyn.ah62d4rv4ge80", "application/pdf"}) {
    EXPECT_FALSE(mimeForUTI(uti)) << uti;
    EXPECT_FALSE(filenameExtensionForUTI(uti)) << uti;
  }
}

}  // namespace
}  // namespace qd
