/*
 * Checks that file names which sync clients give to conflict copies are recognised, together with
 * the client and the name the file had before. One table holds both the markers and ordinary
 * names, and a single loop runs each row through conflictCopyName().
 */
#include "sync/conflict_copy_names.h"

#include <gtest/gtest.h>

namespace qd {
namespace {

struct NameCase {
  const char* name;
  const char* client;  // nullptr: not a conflict copy
  const char* canonical;
};

// The marker sits between the base name and the extension, and removing it gives the canonical
// name, also for names without an extension. The same English wording belongs to two clients, told
// apart by the time: a date alone means Dropbox, a date followed by six digits Nextcloud. The
// rejected rows each break one condition, such as a missing date or time, an empty base name, a
// second extension after the marker, or lower-case letters in the Syncthing id.
const NameCase kNames[] = {
    {"0 (Jane's conflicted copy 2024-01-05).dat", "Dropbox", "0.dat"},
    {"Invoice 12 (conflicted copy 2024-01-05).pdf", "Dropbox", "Invoice 12.pdf"},
    {"0 (Jane's conflicted copy 2024-01-05 (1)).dat", "Dropbox", "0.dat"},
    {"0 (Jane's conflicted copy 2024-01-05)", "Dropbox", "0"},
    {"0 (conflicted copy 2024-01-05 101500).dat", "Nextcloud", "0.dat"},
    {"0 (conflicted copy jane 2024-01-05 101500).dat", "Nextcloud", "0.dat"},
    {"info (conflicted copy 2024-01-05 101500).json", "Nextcloud", "info.json"},
    {"7 (conflicted copy 2024-01-05 101500)", "Nextcloud", "7"},
    {"0.sync-conflict-20240105-101500-ABCDEF7.dat", "Syncthing", "0.dat"},
    {"0.sync-conflict-20240105-101500-ABCDEF7", "Syncthing", "0"},
    {"my.notes.sync-conflict-20240105-101500-ABCDEF7.txt", "Syncthing", "my.notes.txt"},
    {"0 (SFConflict jane@example.com 2024-01-05-10-15-00).dat", "Seafile", "0.dat"},
    {"0 (In Konflikt stehende Kopie von Jane 2024-01-05).dat", "Dropbox", "0.dat"},
    {"0 (copie en conflit de Jane 2024-01-05).dat", "Dropbox", "0.dat"},
    {"0 (Copia en conflicto de Jane 2024-01-05).dat", "Dropbox", "0.dat"},
    {"0 (copia in conflitto di Jane 2024-01-05).dat", "Dropbox", "0.dat"},
    {"0 (conflicterende kopie van Jane 2024-01-05).dat", "Dropbox", "0.dat"},
    {"0 (cópia em conflito de Jane 2024-01-05).dat", "Dropbox", "0.dat"},
    {"0_conflict-20240105-101500.dat", "ownCloud", "0.dat"},
    {"info_conflict-20240105-101500.json", "ownCloud", "info.json"},
    // Ordinary names, and names that only resemble a marker.
    {"0.dat", nullptr, nullptr},
    {"info.json", nullptr, nullptr},
    {"Invoice (copy).pdf", nullptr, nullptr},
    {"0 (conflicted copy).dat", nullptr, nullptr},
    {"0 (conflicted copy 2024-01-05 101500).dat.part", nullptr, nullptr},
    {"(conflicted copy 2024-01-05 101500).dat", nullptr, nullptr},
    {".sync-conflict-20240105-101500-ABCDEF7.dat", nullptr, nullptr},
    {"0.sync-conflict-20240105-ABCDEF7.dat", nullptr, nullptr},
    {"0.sync-conflict-20240105-101500-abcdef7.dat", nullptr, nullptr},
    {"0 (SFConflict).dat", nullptr, nullptr},
    {"0_conflict-20240105.dat", nullptr, nullptr},
    {"0 (copie en conflit).dat", nullptr, nullptr},
};

TEST(ConflictCopyNames, EachClientsMarkerGivesTheCanonicalNameAndOrdinaryNamesNone) {
  for (const NameCase& c : kNames) {
    const std::optional<ConflictCopyName> copy = conflictCopyName(QString::fromUtf8(c.name));
    // Rows without a client end here, before their null canonical name could be used.
    if (!c.client) {
      EXPECT_FALSE(copy) << c.name;
      continue;
    }
    // Stops the test at the first marker that is not recognised, since the lines below dereference
    // copy.
    ASSERT_TRUE(copy) << c.name;
    EXPECT_EQ(copy->client, QString::fromUtf8(c.client)) << c.name;
    EXPECT_EQ(copy->canonicalName, QString::fromUtf8(c.canonical)) << c.name;
  }
}

}  // namespace
}  // namespace qd
