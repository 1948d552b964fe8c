#include "inspector/binding/document_observer.h"

namespace qd {

namespace {

const QStringList kReferenceKeys = {QStringLiteral("contact"), QStringLiteral("category"), QStringLiteral("doctype")};

}  // namespace

void DocumentObserver::setDocument(std::shared_ptr<DocumentSchema> document) {
  if (document == document_) return;
  stop();
  document_ = std::move(document);
  context_ = document_ ? document_->context() : nullptr;
  if (!context_) return;
  // The context calls the observers of a report from a copy of its list: one that a rebuild of
  // the panels removed during the report must find this object gone.
  alive_ = std::make_shared<int>(0);
  observerId_ = context_->addChangeObserver([this, alive = std::weak_ptr<int>(alive_)](const ChangeNotification& report) {
    if (alive.expired()) return;
    if (document_ && reportConcerns(report, *document_)) changed_();
  });
}

void DocumentObserver::stop() {
  // A context that closed has dropped its observers, and its records belong to none.
  if (observerId_ && document_ && document_->context() == context_) context_->removeObserver(observerId_);
  observerId_ = 0;
  context_ = nullptr;
  alive_.reset();
}

bool DocumentObserver::reportConcerns(const ChangeNotification& report, const DocumentSchema& document) {
  QStringList references;
  for (const QString& key : kReferenceKeys) {
    if (std::optional<QString> uid = document.text(key)) references.append(*uid);
  }
  for (const auto* changes : {&report.inserted, &report.updated, &report.deleted}) {
    for (const RecordChange& change : *changes) {
      if (change.record.get() == &document) return true;
      const auto* record = dynamic_cast<const BaseSchema*>(change.record.get());
      if (record && !references.isEmpty() && references.contains(record->uid())) return true;
    }
  }
  return false;
}

}  // namespace qd
