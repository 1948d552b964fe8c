/*
 * Checks the cache that leads from file content to the document holding it, so that repeated
 * content is recognised. Documents enter it by asset URL through set and update, while find takes
 * the bytes themselves, and both sides must arrive at the same key. A lookup also changes the
 * cache: unknown content is reserved with a placeholder, which makes a lookup and its reservation
 * one step between threads.
 */
#include "library/duplicate_cache.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <atomic>
#include <thread>
#include <vector>

#include "sync/asset_url.h"

namespace qd {
namespace {

const ObjectId kFirst{0, 1};
const ObjectId kSecond{0, 2};

QString url(const char* client, int index, int size, const char* checksum) {
  return QStringLiteral("asset:///%1/%2/a.pdf?t=application/pdf&s=%3&d=%4")
      .arg(client)
      .arg(index)
      .arg(size)
      .arg(checksum);
}

TEST(DuplicateCacheTest, EightThreadsLookingUpNewContentGetExactlyOneMiss) {
  DuplicateCache cache;
  const QByteArray content(200000, 'q');
  std::atomic<int> misses{0};
  std::atomic<int> placeholders{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&] {
      // The first thread to arrive gets nothing and leaves the placeholder, which the other seven
      // then find. If looking up and reserving were separate steps, two threads could both miss.
      const std::optional<ObjectId> found = cache.find(content);
      if (!found)
        ++misses;
      else if (*found == DuplicateCache::kPlaceholderId)
        ++placeholders;
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(misses.load(), 1);
  EXPECT_EQ(placeholders.load(), 7);
}

TEST(DuplicateCacheTest, ALookupFindsTheDocumentOfTheSameContent) {
  DuplicateCache cache;
  const QByteArray content("receipt bytes");
  const AssetFileInfo info = assetFileInfo(content);
  cache.set(assetUrl(QStringLiteral("c"), 0, info), kFirst);
  EXPECT_EQ(cache.find(content), kFirst);
  cache.set(assetUrl(QStringLiteral("c"), 0, info), std::nullopt);  // deleted: importable again
  EXPECT_EQ(cache.find(content), std::nullopt);
}

TEST(DuplicateCacheTest, SetKeysEvenWithoutChecksum) {
  DuplicateCache cache;
  cache.set(QStringLiteral("asset:///c/1/a.pdf?t=x&s=123&d="), kFirst);
  cache.set(QStringLiteral("not an asset"), kSecond);
  // The URL with an empty checksum still makes an entry, while the text that is no asset URL is
  // ignored.
  EXPECT_EQ(cache.size(), 1);
}

QString urlOf(const QByteArray& content, int index) {
  return assetUrl(QStringLiteral("c"), index, assetFileInfo(content));
}

TEST(DuplicateCacheTest, UpdateWithTheSameContentChangesNothing) {
  DuplicateCache cache;
  cache.set(url("c", 1, 10, "K"), kFirst);
  // Size 10 and checksum K are the same in both URLs and just the index differs, so old and new
  // key are equal.
  cache.update(url("c", 2, 10, "K"), url("c", 1, 10, "K"), std::nullopt);  // would remove the key otherwise
  EXPECT_EQ(cache.size(), 1);
}

TEST(DuplicateCacheTest, UpdateMovesTheEntryAndRemovesTheOldKeyWhateverItMapsTo) {
  DuplicateCache cache;
  const QByteArray before("old content"), after("new content");
  cache.set(urlOf(before, 1), kFirst);  // another document with the old content
  // The old key maps to kFirst although the update is made for kSecond, and it is removed all the
  // same.
  cache.update(urlOf(after, 2), urlOf(before, 1), kSecond);
  EXPECT_EQ(cache.find(after), kSecond);
  EXPECT_EQ(cache.find(before), std::nullopt);
}

TEST(DuplicateCacheTest, UpdateToEmptyContentOnlyRemoves) {
  DuplicateCache cache;
  const QByteArray before("old content");
  cache.set(urlOf(before, 1), kFirst);
  // Empty content gets no key, so the old entry goes and none replaces it.
  cache.update(urlOf(QByteArray(), 2), urlOf(before, 1), kFirst);
  EXPECT_EQ(cache.size(), 0);
  cache.update(QStringLiteral("junk"), std::nullopt, kFirst);
  EXPECT_EQ(cache.size(), 0);
}

}  // namespace
}  // namespace qd
