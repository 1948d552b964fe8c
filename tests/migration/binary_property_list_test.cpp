/*
 * Checks the binary property list reader against a stored file that has an XML twin, and against
 * small lists put together byte by byte. The helpers build on each other: bytesOf writes one
 * object, bplist lays the objects out with their offset table and trailer, and nestedArrays chains
 * them to a chosen depth. Damaged input must give an empty result, and for the hand-made cases an
 * error text as well.
 */
#include <gtest/gtest.h>

#include "foundation/binary_property_list.h"
#include "library/property_list.h"
#include "test_files.h"

namespace qd {
namespace {

QByteArray fixture(const char* name) {
  return testing::readBytes(QStringLiteral(QUILLDESK_TEST_DATA "/data/") + QLatin1String(name));
}

// Most significant byte first: 258 at width 2 gives the shifts 8 and 0, so the bytes 1 and 2.
void appendBigEndian(QByteArray& bytes, uint64_t value, int width) {
  for (int shift = 8 * (width - 1); shift >= 0; shift -= 8) bytes.append(char((value >> shift) & 0xFF));
}

// A binary property list of the given objects (each its marker and body), offsets and
// object references of `width` bytes, the first object on top.
QByteArray bplist(const std::vector<QByteArray>& objects, int width = 1) {
  QByteArray bytes("bplist00");
  QByteArray offsets;
  for (const QByteArray& object : objects) {
    // Taken before the object is appended, so the offset points at its marker; the first one is 8,
    // right behind the header.
    appendBigEndian(offsets, uint64_t(bytes.size()), width);
    bytes.append(object);
  }
  const uint64_t tableOffset = uint64_t(bytes.size());
  bytes.append(offsets);
  // Starts the trailer of 32 bytes: six zeros, two widths, then three numbers of eight bytes each.
  bytes.append(QByteArray(6, '\0'));
  bytes.append(char(width));
  bytes.append(char(width));
  appendBigEndian(bytes, objects.size(), 8);
  appendBigEndian(bytes, 0, 8);
  appendBigEndian(bytes, tableOffset, 8);
  return bytes;
}

QByteArray bytesOf(std::initializer_list<int> values) {
  QByteArray bytes;
  for (int value : values) bytes.append(char(value));
  return bytes;
}

// Arrays nested `levels` deep around false, with two-byte references.
QByteArray nestedArrays(int levels) {
  std::vector<QByteArray> objects;
  for (int level = 0; level < levels; ++level) {
    // Array n has index n and refers to object n + 1. The 300 levels used below make 301 objects,
    // more than one byte can number, hence the width of 2.
    QByteArray array = bytesOf({0xA1});
    appendBigEndian(array, uint64_t(level + 1), 2);
    objects.push_back(array);
  }
  objects.push_back(bytesOf({0x08}));
  return bplist(objects, 2);
}

// The element at `index` of the array at `index` ..., `levels` deep.
Value innermost(const Value& outer, int levels, size_t index) {
  const Value* value = &outer;
  for (int level = 0; level < levels; ++level) value = &value->toArray().at(index);
  return *value;
}

TEST(BinaryPropertyListTest, ReadsWhatTheXmlFormHolds) {
  const QByteArray binary = fixture("settings-binary.plist");
  ASSERT_TRUE(isBinaryPropertyList(binary));
  QString error;
  const std::optional<Value> fromBinary = readPropertyList(binary, &error);
  ASSERT_TRUE(fromBinary) << error.toStdString();
  EXPECT_EQ(fromBinary, readPropertyList(fixture("settings-xml.plist")));

  const ValueObject& settings = fromBinary->toObject();
  EXPECT_EQ(settings.at("SepaDebitorName"), Value(QStringLiteral("Kanzlei Müller & Söhne")));
  // Needs more than 32 bits, so a reader that narrows its integers fails here.
  EXPECT_EQ(settings.at("referenceCounter"), Value(int64_t{123456789012}));
  EXPECT_EQ(settings.at("recentImportDate").toDate(), QDateTime(QDate(2019, 5, 1), QTime(12, 0), Qt::UTC));
  EXPECT_EQ(settings.at("exportPattern"), Value(QByteArray("\x01\x02\x03\x04")));
  const ValueArray expectedList{Value(1), Value(-2), Value(2.5), Value("x"), Value(false)};
  EXPECT_EQ(settings.at("unrelated")["list"], Value(expectedList));
}

TEST(BinaryPropertyListTest, ReadsSharedObjectsOnceAndSetsAsArrays) {
  // Object 1 is referenced twice; a set reads as an array.
  const std::optional<Value> read =
      readBinaryPropertyList(bplist({bytesOf({0xA2, 1, 1}), bytesOf({0x51, 'a'})}));
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, Value(ValueArray{Value("a"), Value("a")}));
  EXPECT_EQ(readBinaryPropertyList(bplist({bytesOf({0xC1, 1}), bytesOf({0x09})})), Value(ValueArray{Value(true)}));

  // Forty levels, each holding the next twice: read in linear time, not 2^40 steps.
  std::vector<QByteArray> fan;
  // Object n refers twice to object n + 1, so the last array, object 39, points at the integer 7
  // in object 40. The check below follows the second reference on each level.
  for (int level = 0; level < 40; ++level) fan.push_back(bytesOf({0xA2, level + 1, level + 1}));
  fan.push_back(bytesOf({0x10, 7}));
  const std::optional<Value> deep = readBinaryPropertyList(bplist(fan));
  ASSERT_TRUE(deep);
  EXPECT_EQ(innermost(*deep, 40, 1), Value(7));
}

TEST(BinaryPropertyListTest, ReadsArchiverUidsAsObjects) {
  // Uids of one, two and four bytes, as the keyed archiver writes them.
  const std::optional<Value> read = readBinaryPropertyList(bplist(
      {bytesOf({0xA3, 1, 2, 3}), bytesOf({0x80, 5}), bytesOf({0x81, 1, 2}), bytesOf({0x83, 0x12, 0x34, 0x56, 0x78})}));
  ASSERT_TRUE(read);
  const auto uid = [](int64_t index) { return Value(ValueObject{{kPropertyListUidKey, Value(index)}}); };
  EXPECT_EQ(*read, Value(ValueArray{uid(5), uid(258), uid(0x12345678)}));
  EXPECT_EQ(kPropertyListUidKey, "CF$UID");
}

struct Damaged {
  const char* what;
  QByteArray bytes;
};

TEST(BinaryPropertyListTest, RefusesDamagedFiles) {
  // Some markers promise more than follows: 0x5F 0x10 0x7F announces 127 characters and has one,
  // 0x63 needs six bytes for three UTF-16 units and has two, 0x15 stands for 2^5 = 32 bytes. The
  // short UTF-16 and uid cases would still end inside the file, in the offset table and trailer,
  // so the reader must stop at the end of the objects and not at the end of the file.
  const std::vector<Damaged> cases = {
      {"array holding itself", bplist({bytesOf({0xA1, 0})})},
      {"loop through two objects", bplist({bytesOf({0xA1, 1}), bytesOf({0xA1, 0})})},
      {"reference out of range", bplist({bytesOf({0xA1, 5})})},
      {"string longer than the file", bplist({bytesOf({0x5F, 0x10, 0x7F, 'a'})})},
      {"utf-16 text past the objects", bplist({bytesOf({0x63, 0, 'a'})})},
      {"dict key that is no string", bplist({bytesOf({0xD1, 1, 1}), bytesOf({0x10, 1})})},
      {"unknown marker", bplist({bytesOf({0x70})})},
      {"integer of 32 bytes", bplist({bytesOf({0x15, 0})})},
      {"uid past the objects", bplist({bytesOf({0x83, 0})})},
      {"uid of more than 32 bits", bplist({bytesOf({0x84, 1, 0, 0, 0, 0})})},
      {"uid of 16 bytes", bplist({bytesOf({0x8F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1})})},
      {"no trailer", QByteArray("bplist00")},
      {"nested deeper than 256 levels", nestedArrays(300)},
  };
  for (const Damaged& damaged : cases) {
    QString error;
    EXPECT_FALSE(readBinaryPropertyList(damaged.bytes, &error)) << damaged.what;
    EXPECT_FALSE(error.isEmpty()) << damaged.what;
  }
}

TEST(BinaryPropertyListTest, ReadsNestingUpTo256Levels) {
  const std::optional<Value> read = readBinaryPropertyList(nestedArrays(256));
  ASSERT_TRUE(read);
  EXPECT_EQ(innermost(*read, 256, 0), Value(false));
}

TEST(BinaryPropertyListTest, RefusesEveryTruncationAndBadTrailer) {
  const QByteArray whole = fixture("settings-binary.plist");
  // The full size is left out because the whole file is valid. The trailer is found from the end,
  // so after a cut other bytes stand in its place.
  for (qsizetype size = 0; size < whole.size(); ++size)
    EXPECT_FALSE(readBinaryPropertyList(whole.left(size))) << size;

  // Within the trailer, +6 and +7 are the two widths, and +8, +16 and +24 begin the object count,
  // the top object and the table offset. These are big-endian, so +15, +23 and +31 are their
  // lowest bytes.
  const qsizetype trailer = whole.size() - 32;
  const std::vector<std::pair<qsizetype, char>> badTrailers = {
      {trailer + 6, 0},           // offsets of no bytes
      {trailer + 7, 9},           // references wider than 8 bytes
      {trailer + 15, char(0xFF)}, // more objects than the table holds
      {trailer + 23, char(0xFF)}, // top object beyond the objects
      {trailer + 31, 2},          // offset table inside the header
  };
  for (const auto& [at, byte] : badTrailers) {
    // A new copy for each case, so that exactly one byte differs from the valid file.
    QByteArray bytes = whole;
    bytes[at] = byte;
    EXPECT_FALSE(readBinaryPropertyList(bytes)) << at - trailer;
  }
}

}  // namespace
}  // namespace qd
