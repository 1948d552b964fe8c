// Gives the records what their computed values need of the interface and the open library:
// amounts and dates in the transformers' forms, the current library's choice of the payment
// date as the date that counts for periods, and the library's stored files.

#ifndef QUILLDESK_LIBRARY_LIBRARY_DOCUMENT_SERVICES_H_
#define QUILLDESK_LIBRARY_LIBRARY_DOCUMENT_SERVICES_H_

namespace qd {

// Installs the services once per process; later calls do nothing. Any thread.
void installLibraryDocumentServices();

}  // namespace qd

#endif  // QUILLDESK_LIBRARY_LIBRARY_DOCUMENT_SERVICES_H_
