// Errors of the record store.
//
// CoreDataError is thrown when a store cannot be opened; StoreError values describe a
// failed save or fetch, with one detail line per record or constraint involved, and are
// returned, never thrown.

#ifndef QUILLDESK_PLATFORM_STORE_STORE_ERROR_H_
#define QUILLDESK_PLATFORM_STORE_STORE_ERROR_H_

#include <QString>
#include <QStringList>

#include <exception>

namespace qd {

class CoreDataError : public std::exception {
 public:
  enum class Code { missingModel, problemsWithStore };

  CoreDataError(Code code, QString description) : code_(code), description_(std::move(description)) {
    what_ = description_.toUtf8();
  }
  Code code() const { return code_; }
  const QString& description() const { return description_; }
  const char* what() const noexcept override { return what_.constData(); }

 private:
  Code code_;
  QString description_;
  QByteArray what_;
};

struct StoreError {
  QString domain = "QuilldeskStore";
  QString message;
  QStringList details;
};

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_STORE_STORE_ERROR_H_
