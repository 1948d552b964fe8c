// The script engines of the calling thread, one of each script: made on first use and kept
// for the thread's next calls, since making an engine and evaluating its script costs more
// than a whole recognition. An engine's heap holds megabytes, so a worker that runs out of
// work lets its engines go (releaseThreadScripts) and makes new ones when work comes again.

#ifndef QUILLDESK_IMPORT_JS_THREAD_SCRIPTS_H_
#define QUILLDESK_IMPORT_JS_THREAD_SCRIPTS_H_

namespace qd {

class JavascriptEInvoiceAPI;
class JavascriptFeaturesAPI;

JavascriptFeaturesAPI& threadFeaturesScript();
JavascriptEInvoiceAPI& threadEInvoiceScript();
// Deletes this thread's engines; no reference from the two above may be held across it.
void releaseThreadScripts();

}  // namespace qd

#endif  // QUILLDESK_IMPORT_JS_THREAD_SCRIPTS_H_
