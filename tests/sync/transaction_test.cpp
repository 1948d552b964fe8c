#include "sync/transaction.h"

#include "sync/checksum.h"
#include "sync_test_support.h"

#include <gtest/gtest.h>

namespace qd {
namespace {

// What another writer might produce: the given header members around any body.
QByteArray fileWithBody(const QByteArray& body, const QByteArray& extraHeaderMembers = {}) {
  return "{\"c\":\"" + checksumText(body).toUtf8() + "\",\"s\":" + QByteArray::number(body.size()) +
         ",\"t\":5,\"v\":1" + extraHeaderMembers + "}\n" + body;
}

std::optional<SyncTransactionError> errorOf(const QByteArray& data) {
  TransactionDecodeError error;
  EXPECT_FALSE(decodeTransaction(data, &error));
  return error.transactionError;
}

const Value kTag{{"_id", "r1"}, {"_type", "tag"}, {"_v", 1}, {"title", "Travel"}};
const Value kContact{{"_id", "r2"}, {"_type", "contact"}, {"_v", 3}, {"notes", "line one\nline two"}};

TEST(Transaction, EmptyListEncodesToTheHeaderLineAlone) {
  EXPECT_EQ(encodeTransaction({}, 0), "{\"c\":\"47DEQpj8HBSa-_TImW-5JCeuQeRkm5NMpJWZG3hSuFU\",\"s\":0,\"t\":0,\"v\":1}\n");
  const std::optional<DecodedTransaction> decoded = decodeTransaction(encodeTransaction({}, 0));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->header, (SyncTransactionHeader{1, "47DEQpj8HBSa-_TImW-5JCeuQeRkm5NMpJWZG3hSuFU", 0, 0}));
  EXPECT_TRUE(decoded->changes.empty());
}

TEST(Transaction, RecordsAreJoinedBySingleLineFeedsAndCounted) {
  const QByteArray one = encodeTransaction({kTag}, 1700000000);
  EXPECT_TRUE(one.endsWith("\"title\":\"Travel\"}"));
  const QByteArray two = encodeTransaction({kTag, kContact}, 1700000000);
  const qsizetype bodyStart = two.indexOf('\n') + 1;
  const QByteArray body = two.sliced(bodyStart);
  EXPECT_EQ(body.count('\n'), 1);
  EXPECT_EQ(body, stableJSONBytes(kTag) + '\n' + stableJSONBytes(kContact));
  EXPECT_EQ(two.first(bodyStart), "{\"c\":\"" + checksumText(body).toUtf8() + "\",\"s\":" +
                                      QByteArray::number(body.size()) + ",\"t\":1700000000,\"v\":1}\n");
}

TEST(Transaction, RecordsRoundTripInOrderWithLineBreaksInStrings) {
  const std::optional<DecodedTransaction> decoded = decodeTransaction(encodeTransaction({kTag, kContact}, 42));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->header.t, 42);
  ASSERT_EQ(decoded->changes.size(), 2u);
  EXPECT_EQ(decoded->changes[0], kTag);
  EXPECT_EQ(decoded->changes[1], kContact);
}

TEST(Transaction, DamagedFilesFailWithTheFirstCheckThatFails) {
  const QByteArray good = encodeTransaction({kTag, kContact}, 1700000000);
  QByteArray flipped = good;
  flipped[flipped.size() - 3] = 'X';
  const QByteArray body = "{\"a\":1}";
  const QByteArray checksum = checksumText(body).toUtf8();
  const struct {
    const char* name;
    QByteArray data;
    SyncTransactionError expected;
  } cases[] = {
      {"empty input", "", SyncTransactionError::missingData},
      {"no line feed at all", "{\"c\":\"x\",\"s\":0,\"t\":0,\"v\":1}", SyncTransactionError::invalidHeader},
      {"a single line feed", "\n", SyncTransactionError::invalidHeader},
      {"line feeds only", "\n\n\n", SyncTransactionError::invalidHeader},
      {"header is no JSON", "c=x\n" + body, SyncTransactionError::invalidHeader},
      {"header is an array", "[1]\n", SyncTransactionError::invalidHeader},
      {"header lacks t", "{\"c\":\"" + checksum + "\",\"s\":7,\"v\":1}\n" + body, SyncTransactionError::invalidHeader},
      {"c is a number", "{\"c\":5,\"s\":7,\"t\":0,\"v\":1}\n" + body, SyncTransactionError::invalidHeader},
      {"s is text", "{\"c\":\"" + checksum + "\",\"s\":\"7\",\"t\":0,\"v\":1}\n" + body,
       SyncTransactionError::invalidHeader},
      {"s beyond 64 bits", "{\"c\":\"" + checksum + "\",\"s\":99999999999999999999,\"t\":0,\"v\":1}\n" + body,
       SyncTransactionError::invalidHeader},
      // The size is checked first, so a cut body is corrupt even though its checksum fails too.
      {"body cut by one byte", good.chopped(1), SyncTransactionError::dataCorruption},
      {"body one byte longer", good + " ", SyncTransactionError::dataCorruption},
      {"one body byte changed", flipped, SyncTransactionError::invalidChecksum},
      {"checksum in other letter case", "{\"c\":\"" + checksum.toLower() + "\",\"s\":7,\"t\":0,\"v\":1}\n" + body,
       SyncTransactionError::invalidChecksum},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(errorOf(c.data), c.expected);
  }
}

TEST(Transaction, HeaderVariantsOfOtherWritersAreAccepted) {
  const QByteArray body = stableJSONBytes(kTag);
  const QByteArray checksum = checksumText(body).toUtf8();
  const QByteArray size = QByteArray::number(body.size());
  const struct {
    const char* name;
    QByteArray header;
  } cases[] = {
      {"members in another order", "{\"v\":1,\"t\":5,\"s\":" + size + ",\"c\":\"" + checksum + "\"}"},
      {"blanks", "{ \"c\" : \"" + checksum + "\" , \"s\" : " + size + " , \"t\" : 5 , \"v\" : 1 }"},
      {"an extra member", "{\"c\":\"" + checksum + "\",\"s\":" + size + ",\"t\":5,\"v\":1,\"z\":[true]}"},
      {"format version 2", "{\"c\":\"" + checksum + "\",\"s\":" + size + ",\"t\":5,\"v\":2}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<DecodedTransaction> decoded = decodeTransaction(c.header + '\n' + body);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->changes, ValueArray{kTag});
  }
}

TEST(Transaction, LeadingLineFeedsAreSkipped) {
  const QByteArray file = encodeTransaction({kTag}, 9);
  const std::optional<DecodedTransaction> decoded = decodeTransaction("\n\n" + file);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->header.t, 9);
  EXPECT_EQ(decoded->changes, ValueArray{kTag});
}

TEST(Transaction, TrailingAndBlankLinesInTheBodyAreSkipped) {
  const QByteArray body = stableJSONBytes(kTag) + "\n\n" + stableJSONBytes(kContact) + "\n";
  const std::optional<DecodedTransaction> decoded = decodeTransaction(fileWithBody(body));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->changes, (ValueArray{kTag, kContact}));
}

TEST(Transaction, RecordLineThatIsNoObjectOrArrayFailsWithTheJsonError) {
  const struct {
    const char* name;
    QByteArray line;
  } cases[] = {{"a bare number", "42"}, {"a bare string", "\"x\""}, {"invalid JSON", "{\"a\":"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TransactionDecodeError error;
    EXPECT_FALSE(decodeTransaction(fileWithBody(stableJSONBytes(kTag) + '\n' + c.line), &error));
    EXPECT_FALSE(error.transactionError);
    EXPECT_FALSE(error.json.message.isEmpty());
    EXPECT_EQ(error.line, 2);
    EXPECT_TRUE(error.description().startsWith("JSON error in record line 2")) << error.description().toStdString();
  }
  EXPECT_TRUE(decodeTransaction(fileWithBody("[1,2]")));
}

TEST(Transaction, ErrorsHaveTheirNames) {
  EXPECT_EQ(syncTransactionErrorName(SyncTransactionError::invalidChecksum), "invalidChecksum");
  EXPECT_EQ(syncTransactionErrorName(SyncTransactionError::invalidHeader), "invalidHeader");
  EXPECT_EQ(syncTransactionErrorName(SyncTransactionError::dataCorruption), "dataCorruption");
  EXPECT_EQ(syncTransactionErrorName(SyncTransactionError::missingData), "missingData");
}

TEST(Transaction, FlippedFixtureFailsItsChecksum) {
  // The file the synctool's test decodes: one letter of its first record changed.
  EXPECT_EQ(errorOf(testing::readBytes(QUILLDESK_TEST_DATA "/data/flipped_body.dat")),
            SyncTransactionError::invalidChecksum);
}

}  // namespace
}  // namespace qd
