/*
 * Tests the XML property list reader and writer, and the settings object that keeps its entries in
 * such a file. The settings tests follow one value through its stages: defaults and file entries
 * are merged for reading, a change makes the object dirty, and the file is written on request or
 * at the latest when the object is destroyed. Each works in its own temporary folder, or with no
 * file at all.
 */
#include "library/vx_ledra_settings.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "library/property_list.h"

namespace qd {
namespace {

// A failed ASSERT here leaves only this helper; the calling test records the failure but runs on.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

const QByteArray kPlist = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>a</key><integer>1</integer>
	<key>rates</key><array><real>19</real><real>7.5</real></array>
	<key>name</key><string>Books &amp; more</string>
	<key>on</key><true/>
	<key>when</key><date>2020-02-29T12:00:00Z</date>
	<key>blob</key><data>AAEC</data>
</dict>
</plist>)";

TEST(PropertyListTest, ReadsEveryKindAndWritesItBack) {
  const std::optional<Value> read = readPropertyList(kPlist);
  ASSERT_TRUE(read);
  const ValueObject& object = read->toObject();
  EXPECT_EQ(object.at("a"), Value(int64_t{1}));
  EXPECT_EQ(object.at("rates").toArray().size(), 2u);
  EXPECT_EQ(object.at("name").toString(), QStringLiteral("Books & more"));
  EXPECT_EQ(object.at("on"), Value(true));
  EXPECT_EQ(object.at("when").toDate(), QDateTime::fromString("2020-02-29T12:00:00Z", Qt::ISODate));
  // The length is given because the data starts with a zero byte, at which a plain C string would
  // already end.
  EXPECT_EQ(object.at("blob").toBytes(), QByteArray("\x00\x01\x02", 3));
  // Compares values, not text, so the writer is free to format differently from the input.
  EXPECT_EQ(readPropertyList(writePropertyList(*read)), read);
}

TEST(PropertyListTest, RefusesWhatIsNoPropertyList) {
  // The tags are balanced, so the nesting of 300 arrays is what has to be refused.
  QByteArray deep = "<plist>";
  for (int i = 0; i < 300; ++i) deep += "<array>";
  for (int i = 0; i < 300; ++i) deep += "</array>";
  deep += "</plist>";
  for (const QByteArray& bad :
       {QByteArray("bplist00\x01"), QByteArray("<plist><dict><integer>1</integer></dict></plist>"),
        QByteArray("<plist><integer>x</integer></plist>"), QByteArray("<html/>"), deep}) {
    // Declared anew for each input, so a message from an earlier one cannot satisfy the check.
    QString error;
    EXPECT_FALSE(readPropertyList(bad, &error)) << bad.left(40).toStdString();
    EXPECT_FALSE(error.isEmpty());
  }
}

TEST(VXLedraSettingsTest, FileEntriesOverrideDefaultsWithoutWriting) {
  QTemporaryDir dir;
  const QString path = dir.filePath("Settings.plist");
  writeFile(path, writePropertyList(Value(ValueObject{{"a", Value(1)}})));
  const QDateTime written = QFileInfo(path).lastModified();
  {
    // The file holds a = 1 and the defaults a = 0 and b = 2, so a reads as 1 and b falls back to
    // 2.
    VXLedraSettings settings(Value(path), ValueObject{{"a", Value(0)}, {"b", Value(2)}});
    EXPECT_EQ(settings.value("a"), Value(int64_t{1}));
    EXPECT_EQ(settings.value("b"), Value(2));
    EXPECT_FALSE(settings.isDirty());
    int changes = 0;
    settings.setChangeObserver([&](const QString&) { ++changes; });
    settings.setValue("a", Value(int64_t{1}));  // equal: no change
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(settings.synchronize());
  }
  // Checked after the inner block, so a write by the destructor would show as well as one by
  // synchronize.
  EXPECT_EQ(QFileInfo(path).lastModified(), written);
}

TEST(VXLedraSettingsTest, ChangesAreWrittenBySynchronizeAndByKey) {
  QTemporaryDir dir;
  const QString path = dir.filePath("Settings.plist");
  {
    VXLedraSettings settings(Value(QUrl::fromLocalFile(path)));
    settings.setValue("x", Value(QStringLiteral("one")));
    EXPECT_TRUE(settings.isDirty());
    EXPECT_FALSE(QFileInfo::exists(path));
    // Unlike setValue, which left no file behind above, this call writes at once.
    settings.setValueForKey("y", Value(true));
    EXPECT_TRUE(QFileInfo::exists(path));
    settings.setValue("x", Value());  // removes
    EXPECT_TRUE(settings.isDirty());
  }  // written when it goes away
  // A second object sees only what reached the disk: y, and no x, because its removal was written
  // on destruction.
  VXLedraSettings reread{Value(path)};
  EXPECT_EQ(reread.data(), (ValueObject{{"y", Value(true)}}));
}

TEST(VXLedraSettingsTest, WithoutFileNothingIsWrittenAndNothingFails) {
  VXLedraSettings settings;
  settings.setValue("k", Value(1));
  settings.flush();
  EXPECT_FALSE(settings.isDirty());
}

}  // namespace
}  // namespace qd
