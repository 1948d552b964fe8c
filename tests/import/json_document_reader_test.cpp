// The piecewise reader of document JSON against the whole-text reader: for every text, the
// same documents in the same order, the same refusals, and the same error at the same byte.

#include "import/module/json_document_reader.h"

#include "foundation/json.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace qd {
namespace {

struct Reading {
  bool read = false;
  JSONParseError error;
  std::vector<Value> documents;
  QStringList refusals;
};

// What an import takes from the text parsed whole: an export's "items", else the value;
// arrays flattened, objects kept, anything else refused with its place.
void collect(const Value& value, const QString& where, Reading& reading) {
  if (value.isObject()) {
    reading.documents.push_back(value);
  } else if (value.isArray()) {
    for (size_t i = 0; i < value.size(); ++i)
      collect(value.at(i), QStringLiteral("%1 item %2").arg(where).arg(i + 1), reading);
  } else {
    reading.refusals << where + QStringLiteral(": not a document object");
  }
}

Reading wholeReading(const QByteArray& text) {
  Reading reading;
  std::optional<Value> json = parseJSON(text, &reading.error);
  if (!json) return reading;
  reading.read = true;
  const bool isExport = json->isObject() && (*json)[QStringLiteral("items")].isArray();
  collect(isExport ? (*json)[QStringLiteral("items")] : *json, QStringLiteral("value 1"), reading);
  return reading;
}

Reading pieceReading(const QByteArray& text) {
  Reading reading;
  QByteArray bytes = text;
  QBuffer device(&bytes);
  device.open(QIODevice::ReadOnly);
  std::optional<JSONDocumentLayout> layout = checkJSONDocuments(device, QStringLiteral("value 1"), &reading.error);
  if (!layout) return reading;
  reading.refusals = layout->refusals;
  reading.read = readJSONDocuments(device, *layout, [&](Value object) {
    reading.documents.push_back(std::move(object));
    return true;
  });
  EXPECT_EQ(layout->documents, qsizetype(reading.documents.size())) << text.left(200).toStdString();
  return reading;
}

void expectSameReading(const QByteArray& text) {
  const Reading whole = wholeReading(text);
  const Reading pieces = pieceReading(text);
  const std::string shown = text.size() > 200 ? text.left(100).toStdString() + "…" : text.toStdString();
  ASSERT_EQ(pieces.read, whole.read) << shown << " " << whole.error.message.toStdString() << " / "
                                     << pieces.error.message.toStdString();
  if (!whole.read) {
    EXPECT_EQ(pieces.error.message, whole.error.message) << shown;
    EXPECT_EQ(pieces.error.offset, whole.error.offset) << shown;
    return;
  }
  EXPECT_EQ(pieces.refusals, whole.refusals) << shown;
  ASSERT_EQ(pieces.documents.size(), whole.documents.size()) << shown;
  for (size_t i = 0; i < whole.documents.size(); ++i)
    EXPECT_EQ(stableJSONString(pieces.documents[i]), stableJSONString(whole.documents[i])) << shown << " #" << i;
}

QByteArray nested(int depth, const QByteArray& inner) { return QByteArray(depth, '[') + inner + QByteArray(depth, ']'); }

TEST(JSONDocumentReaderTest, ReadsEveryTextAsTheWholeTextReaderDoes) {
  const QByteArray texts[] = {
      // Documents, arrays of them, nested arrays, refusals.
      R"({"id": "a", "title": "One"})",
      R"(  [ {"id": "a"} , {"id": "b", "tags": [{"title": "x"}]} ]  )",
      R"([[{"n": 1}, [{"n": 2}]], {"n": 3}, []])",
      R"([1, "two", {"n": 3}, null, [true, {"n": 4}]])",
      "42",
      "\"text\"",
      "[]",
      "{}",
      // Strings that look like structure, escapes, text beyond ASCII.
      R"([{"t": "a]}[{\"b\\"}, {"t": "\u00fc\ud83d\ude00 \\u005d", "n": -12.50e+1}])",
      "[{\"t\": \"M\xc3\xbcller\"}]",
      R"([{"a": "\"}"}, {"b": 1}])",
      R"([{"a": "x\\"}, {"b": "]"}])",
      R"(["\"]", {"b": 1}])",
      // Exports: the last "items" counts when it is an array.
      R"({"entity": "DocumentSchema", "items": [{"n": 1}, 7, [{"n": 2}]], "count": 2})",
      R"({"items": [{"n": 1}], "items": [{"n": 2}]})",
      R"({"items": [{"n": 1}], "items": "none"})",
      R"({"items": "none", "other": [1, 2]})",
      R"({"items": [[], {"items": [{"n": 1}]}]})",
      // Faults: where and how the whole-text reader says them.
      "",
      "   ",
      "[",
      "[{\"title\": ",
      R"([{"a": 1}, {"a": "unterminated)",
      R"([{"a": 1} {"a": 2}])",
      R"([{"a": 1},])",
      R"([1x])",
      R"([-])",
      R"([nul])",
      R"([}])",
      R"([{"a": 1]])",
      R"([{"a": 1}}])",
      R"({"a" 1})",
      R"({"a": 1,})",
      R"({1: 2})",
      R"({"items": [1, 2,]})",
      R"({"items": [1, 2] "x": 3})",
      R"([{"a": "\x"}])",
      R"([{"a": "\u12"}])",
      "[{\"a\": \"tab\there\"}]",
      R"([{"a": 1}] trailing)",
      R"([1e999999999999])",
      // Nesting at the bound and beyond it, in arrays walked and inside documents.
      nested(512, "{}"),
      nested(513, "{}"),
      nested(511, "{\"a\": [1]}"),
      nested(510, "{\"a\": [[1]]}"),
      "{\"items\": " + nested(511, "{}") + "}",
      "{\"items\": " + nested(512, "{}") + "}",
  };
  for (const QByteArray& text : texts) expectSameReading(text);
}

// Texts of several read chunks: values cross the chunk boundaries, inside strings, escapes
// and numbers, and a text cut anywhere fails where the whole-text reader fails.
TEST(JSONDocumentReaderTest, ValuesAcrossReadChunksAndTextsCutAnywhere) {
  QByteArray text = "[";
  for (int i = 0; i < 6000; ++i) {
    if (i) text += i % 7 ? "," : " ,\n";
    text += QStringLiteral(R"({"id": "d%1", "title": "Doc \"%1\" ]}[", "gross": %2.%3, "notes": "%4", "tags": [{"title": "t%5"}]})")
                .arg(i)
                .arg(i * 13)
                .arg(i % 100, 2, 10, QLatin1Char('0'))
                .arg(QString(i % 50 + 300, QLatin1Char('x')))
                .arg(i % 9)
                .toUtf8();
    if (i % 1000 == 999) text += R"(, 17, [{"nested": true}])";
  }
  text += "]";
  ASSERT_GT(text.size(), 2 << 20);
  expectSameReading(text);
  for (qsizetype cut : {qsizetype(1) << 20, (qsizetype(1) << 20) + 1, (qsizetype(2) << 20) - 3, text.size() - 1})
    expectSameReading(text.left(cut));
  QByteArray damaged = text;
  damaged[(qsizetype(1) << 20) + 5] = '\x01';
  expectSameReading(damaged);
}

TEST(JSONDocumentReaderTest, ReadingStopsWhenTheTakerSaysSo) {
  QByteArray text = R"({"items": [{"n": 1}, {"n": 2}, {"n": 3}]})";
  QBuffer device(&text);
  device.open(QIODevice::ReadOnly);
  const std::optional<JSONDocumentLayout> layout = checkJSONDocuments(device, QStringLiteral("value 1"));
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->documents, 3);
  std::vector<int64_t> taken;
  EXPECT_TRUE(readJSONDocuments(device, *layout, [&](Value object) {
    taken.push_back(object[QStringLiteral("n")].toInt());
    return taken.size() < 2;
  }));
  EXPECT_EQ(taken, (std::vector<int64_t>{1, 2}));
}

// A text that changed between the check and the reading is said, not taken for another.
TEST(JSONDocumentReaderTest, ATextThatChangedAfterItsCheckFailsToRead) {
  QByteArray text = R"([{"n": 1}, {"n": 2}])";
  QBuffer device(&text);
  device.open(QIODevice::ReadOnly);
  const std::optional<JSONDocumentLayout> layout = checkJSONDocuments(device, QStringLiteral("value 1"));
  ASSERT_TRUE(layout);
  text.replace("{\"n\": 2}", "{\"n\": 2 ");
  int taken = 0;
  EXPECT_FALSE(readJSONDocuments(device, *layout, [&](Value) { return ++taken > 0; }));
  EXPECT_EQ(taken, 1);
}

}  // namespace
}  // namespace qd
