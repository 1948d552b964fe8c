/*
 * Checks which file types count as a kind of another type, and when extracted text is good enough
 * to use.
 */
#include "import/module/import_item_kind.h"

#include <gtest/gtest.h>

namespace qd {
namespace {

TEST(ImportItemKindTest, TypesConformToTheirParents) {
  struct Case {
    QString type;
    QStringList types;
    bool conforms;
  };
  // A subtype passes through its parent, as SVG does for XML; an empty list accepts nothing.
  const Case cases[] = {
      {"image/png", {kImageType}, true},
      {"image/jpeg", {kPdfType, kImageType}, true},
      {"application/pdf", {kImageType}, false},
      {"application/pdf", {}, false},
      {"", {kPdfType}, false},
      {"no/such-type", {kPdfType}, false},
      {"image/svg+xml", {kXmlType}, true},
      {"application/x-zip-compressed", supportedFileTypes(), false},
  };
  for (const Case& c : cases) EXPECT_EQ(conformsToTypes(c.type, c.types), c.conforms) << c.type.toStdString();
}

TEST(ImportItemKindTest, NineAsciiLettersMakeAUsableText) {
  // "invoice" and "no" give exactly 9 letters; "Rechnun" gives 7, and digits and accented letters
  // add none.
  EXPECT_TRUE(hasUsableText(QStringLiteral("  invoice no 1 ")));
  EXPECT_FALSE(hasUsableText(QStringLiteral("Rechnun 12345 ")));
  EXPECT_FALSE(hasUsableText(QStringLiteral("äöüßéèàçñ 2024-01-01")));
  EXPECT_FALSE(hasUsableText(QString()));
}

}  // namespace
}  // namespace qd
