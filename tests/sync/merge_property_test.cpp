// Property: whatever order a device reads the changes of several writers in, and whichever
// device it is, the per-key rule leaves every record with the same values. Equal versions
// are frequent here, since the writers count their versions independently.

#include "foundation/json.h"
#include "model/document_schema.h"
#include "platform/kit/dates.h"
#include "sync/remote_keys.h"
#include "sync/sync_history.h"
#include "sync_record_fixture.h"

#include <algorithm>
#include <random>

#include <gtest/gtest.h>

namespace qd::testing {
namespace {

// One change as it reaches a device: its version and writer count for every key in it.
struct WrittenChange {
  ValueObject keys;
  int64_t version;
  QString writer;
};

class ChangeGenerator {
 public:
  explicit ChangeGenerator(unsigned seed) : random_(seed) {}

  // Each writer changes the one record `count` times with rising versions of its own.
  std::vector<WrittenChange> changes(const QStringList& writers, int count) {
    // Versions start at 1 to 3 and rise by 1 or 2, so 12 changes end between 12 and 25. Three
    // writers then share at most 25 versions among 36 changes, which forces ties. Ties occur only
    // between writers, since one writer's versions strictly rise.
    std::vector<WrittenChange> all;
    for (const QString& writer : writers) {
      int64_t version = pick(1, 3);
      for (int i = 0; i < count; ++i) {
        all.push_back({randomKeys(), version, writer});
        version += pick(1, 2);
      }
    }
    return all;
  }

  template <class T>
  void shuffle(std::vector<T>& items) {
    std::shuffle(items.begin(), items.end(), random_);
  }
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

 private:
  // True in one of three draws.
  bool chance() { return pick(0, 2) == 0; }

  // Null in a quarter of the draws, text in another quarter and a decimal otherwise. The second
  // text part is padded to two digits, so 7 and 5 give "7.05".
  Value amount() {
    switch (pick(0, 3)) {
      case 0:
        return Value::null();
      case 1:
        return Value(QStringLiteral("%1.%2").arg(pick(0, 99)).arg(pick(0, 99), 2, 10, QLatin1Char('0')));
      default:
        return Value(Decimal::fromParts(pick(-5000, 5000), -2));
    }
  }

  ValueObject randomKeys() {
    ValueObject keys;
    // With seven optional keys at one in three, about 6 % of the rounds pick nothing. Those are
    // drawn again, so that a change carries at least one key.
    while (keys.empty()) {
      if (chance()) keys[QStringLiteral("title")] = Value(QStringLiteral("title %1").arg(pick(0, 9)));
      if (chance())
        keys[QStringLiteral("notes")] =
            pick(0, 3) ? Value(QStringLiteral("n%1").arg(pick(0, 9))) : Value::null();
      if (chance()) keys[QStringLiteral("gross")] = amount();
      if (chance())
        keys[QStringLiteral("date")] = pick(0, 3) ? Value(int64_t{20240100 + pick(1, 28)}) : Value::null();
      if (chance()) keys[QStringLiteral("hide")] = Value(pick(0, 1) == 1);
      if (chance())
        keys[QStringLiteral("tags")] = members(QStringList{"t1", "t2", "t3", "t4"}, [this] {
          return pick(0, 2) ? Value(true) : (pick(0, 1) ? Value(false) : Value::null());
        });
      if (chance())
        keys[QStringLiteral("taxDetails")] =
            members(QStringList{"19", "7", "5.5"}, [this] { return amount(); });
    }
    return keys;
  }

  // Gives one or two members. The same name can be drawn twice, and then the later value replaces
  // the earlier one, but the object is never empty.
  template <class MakeValue>
  Value members(const QStringList& names, MakeValue makeValue) {
    ValueObject object;
    const int count = pick(1, 2);
    for (int i = 0; i < count; ++i)
      object[names.at(pick(0, static_cast<int>(names.size()) - 1))] = makeValue();
    return Value(object);
  }

  std::mt19937 random_;
};

class MergeProperty : public SyncRecordTest {
 protected:
  // A fresh record with the changes applied in this order on the device `localId`; its
  // values and history as one text. The history goes through the record, as between files.
  QString applyInOrder(const std::vector<WrittenChange>& changes, const QString& localId) {
    auto document = insert<DocumentSchema>();
    for (const WrittenChange& written : changes) {
      // The history is read back from the record for each change and stored again after it.
      // Without the store, the next change would be decided against outdated entries.
      SyncHistory history = SyncHistory::of(*document);
      QSet<QString> affected;
      RemoteChange change{*document,       document->entityName(), document->uid(),
                          written.version, written.writer,         history,
                          affected};
      change.localClientId = localId;
      applyRemoteKeys(change, written.keys);
      history.storeInto(*document);
    }
    // Values are read under their attribute names, which differ from the keys in the changes:
    // "hide" ends up in "archived" and "tags" in "tagsJson".
    ValueObject state;
    for (const char* key : {"title", "notes", "gross", "archived"}) {
      state[QString::fromLatin1(key)] = document->primitiveValue(QString::fromLatin1(key));
    }
    state[QStringLiteral("date")] = Value(days(document->date(QStringLiteral("date")).value_or(QDateTime())));
    // The history is part of the compared text, so two orders must agree on the versions and
    // writers of the entries too, not just on the visible values.
    for (const char* key : {"tagsJson", "taxDetailsJson", "syncHistory_"}) {
      state[QString::fromLatin1(key)] =
          Value(QString::fromUtf8(document->primitiveValue(QString::fromLatin1(key)).toBytes()));
    }
    return stableJSONString(Value(state));
  }
};

TEST_F(MergeProperty, merge_property) {
  const QStringList writers = {"7q2x0b", "k4hm1c", "r9cz5d"};
  // Besides the writers themselves, one reading device sorts before all of them and one after, so
  // a rule that leaned on the reader's own id would give differing results.
  const QStringList devices = writers + QStringList{"00aaaa", "zzzzzz"};
  for (unsigned seed = 1; seed <= 6; ++seed) {
    ChangeGenerator generator(seed);
    std::vector<WrittenChange> changes = generator.changes(writers, 12);
    // The reference is the order as generated, one writer after the other with rising versions.
    const QString expected = applyInOrder(changes, devices.front());
    for (int order = 0; order < 50; ++order) {
      // Shuffling mixes one writer's changes as well, so an older version often arrives after a
      // newer one. Each round shuffles the previous order further.
      generator.shuffle(changes);
      const QString& device = devices.at(generator.pick(0, static_cast<int>(devices.size()) - 1));
      ASSERT_EQ(applyInOrder(changes, device), expected)
          << "seed " << seed << ", order " << order << ", device " << device.toStdString();
    }
  }
}

}  // namespace
}  // namespace qd::testing
