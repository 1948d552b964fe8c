// DocumentObserver: calls back on every change report of a document's context that names the
// document or a record the document refers to (its contact, category or document type). The
// call comes inside the report, so a change made by sync, a click or a panel is seen in the
// turn it is reported. Main thread only.

#ifndef QUILLDESK_INSPECTOR_BINDING_DOCUMENT_OBSERVER_H_
#define QUILLDESK_INSPECTOR_BINDING_DOCUMENT_OBSERVER_H_

#include "model/document_schema.h"

#include <functional>
#include <memory>

namespace qd {

class DocumentObserver {
 public:
  explicit DocumentObserver(std::function<void()> changed) : changed_(std::move(changed)) {}
  ~DocumentObserver() { stop(); }
  DocumentObserver(const DocumentObserver&) = delete;
  DocumentObserver& operator=(const DocumentObserver&) = delete;

  // Observes this document from now on; nullptr observes nothing.
  void setDocument(std::shared_ptr<DocumentSchema> document);
  const std::shared_ptr<DocumentSchema>& document() const { return document_; }

  // Whether the report changes what the document shows.
  static bool reportConcerns(const ChangeNotification& report, const DocumentSchema& document);

 private:
  void stop();

  std::function<void()> changed_;
  std::shared_ptr<DocumentSchema> document_;
  ObjectContext* context_ = nullptr;
  int observerId_ = 0;
  std::shared_ptr<int> alive_;
};

}  // namespace qd

#endif  // QUILLDESK_INSPECTOR_BINDING_DOCUMENT_OBSERVER_H_
