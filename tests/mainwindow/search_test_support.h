// What the search and filter-bar tests share: a small library of documents with German and
// English texts, credit and debit, gross and foreign amounts, contacts, categories and tags
// (some of those deleted), each document named by a one-letter uid; and the documents a
// predicate selects, found by evaluating it on every record or by the store in SQL alone.

#ifndef QUILLDESK_TESTS_MAINWINDOW_SEARCH_TEST_SUPPORT_H_
#define QUILLDESK_TESTS_MAINWINDOW_SEARCH_TEST_SUPPORT_H_

#include "platform/store/object_context.h"

#include <QString>

#include <optional>
#include <set>

namespace qd::testing {

// Saves the documents A to S (see the .cpp for their values) into the context.
void makeSearchFixture(ObjectContext& moc);

using UidSet = std::set<QString>;

// The uids of the documents that match, evaluated on each record in memory.
UidSet uidsInMemory(ObjectContext& moc, const std::optional<Predicate>& predicate);
// The same fetched by the store; the predicate must compile to SQL without a remainder
// (a test failure otherwise). Checks the store's count against the fetch.
UidSet uidsInStore(ObjectContext& moc, const std::optional<Predicate>& predicate);

// The uids of all documents.
UidSet allUids(ObjectContext& moc);
UidSet without(const UidSet& all, const UidSet& removed);
// The one-letter uids in the text ("BCM"); blanks are skipped.
UidSet lettersOf(const char* letters);

}  // namespace qd::testing

#endif  // QUILLDESK_TESTS_MAINWINDOW_SEARCH_TEST_SUPPORT_H_
