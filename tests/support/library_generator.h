// A seeded library for tests and benchmarks: contacts, categories and tags (a few of them
// archived), and documents over several financial years, credit and debit, unconfirmed,
// starred, paid, with and without file (a real one when asked), undated (some still busy), in the trash and deleted.
// The same options give the same records, value for value, on every run.
//
//   GeneratedLibrary made = generateLibrary(*moc, {.seed = 7, .documents = 500});
//
// Writes into the given context on its queue and saves it; the shared settings record shows
// payments, contacts, categories and tags.

#ifndef QUILLDESK_TESTS_SUPPORT_LIBRARY_GENERATOR_H_
#define QUILLDESK_TESTS_SUPPORT_LIBRARY_GENERATOR_H_

#include "platform/store/object_context.h"

#include <QDateTime>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

namespace qd::testing {

struct LibraryGeneratorOptions {
  uint64_t seed = 1;
  int documents = 200;
  int contacts = 12;
  int categories = 6;
  int tags = 8;
  int years = 3;           // calendar years of document dates, ending with lastYear
  int lastYear = 2024;
  // German and English titles with umlauts, contents, notes, names and foreign amounts, a few
  // deleted contacts, categories and tags and one category without title: for searching.
  // Off, the records are those of earlier versions, value for value.
  bool varied = false;
  // Makes the file of a document that has one (given the document with its values); the
  // bytes are stored through the current library's asset store, so that the viewer can show
  // them. Unset, a document's file is only named by a made-up asset URL, and nothing is written.
  std::function<QByteArray(const Record& document)> fileData;
};

struct GeneratedLibrary {
  QStringList contactUids;   // in creation order; archived ones included
  QStringList categoryUids;
  QStringList tagUids;
  std::vector<ObjectId> documents;
};

GeneratedLibrary generateLibrary(ObjectContext& context, const LibraryGeneratorOptions& options = {});

}  // namespace qd::testing

#endif  // QUILLDESK_TESTS_SUPPORT_LIBRARY_GENERATOR_H_
