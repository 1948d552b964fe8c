// The PDFs of a sample library. At every opening the module looks for "fake.json" in the
// package; when it is there, one operation per entry of its "pdf" list goes onto the import
// queue, which runs once the library is ready (after its first sync round): the e-invoice
// script renders the entry and the PDF becomes the main asset "fake.pdf" of the document the
// entry names. A document that has a file already is left alone, so an opening that ends
// before every PDF is made (a quit, a close) is finished by the next one: "fake.json" is
// deleted only once every operation has run.
//
// Main thread, except the operations, which run on the import queue's threads.

#ifndef QUILLDESK_IMPORT_SAMPLE_SAMPLE_PDFS_H_
#define QUILLDESK_IMPORT_SAMPLE_SAMPLE_PDFS_H_

#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

#include "library/vx_ledra_util.h"

namespace qd {

class VXLedraLibrary;

// Posted on the main thread, with the library as sender, when the PDFs of a sample
// library are all made (or there were none to make).
inline const QString kSamplePdfsDidFinishNotification = QStringLiteral("NOTIFICATION_samplePdfsDidFinish");

class SamplePdfMaker : public VXLedraUtil {
 public:
  ~SamplePdfMaker() override;
  // Makes every library opened from now on get this module. Main thread.
  static void registerWithLibraries();
  static std::shared_ptr<SamplePdfMaker> of(const VXLedraLibrary& library);

  // Operations of this opening still to finish.
  bool pending() const { return *remaining_ > 0; }

 protected:
  void addObservers() override;
  void removeObservers() override;

 private:
  void createFakePDFFiles(const std::shared_ptr<VXLedraLibrary>& library);
  std::shared_ptr<int> remaining_ = std::make_shared<int>(0);  // main thread
};

// Opens the package as the window would, without one: waits for the first sync round,
// starts the import queue and waits until the sample PDFs are made. The library, open;
// none with the reason in *error.
std::shared_ptr<VXLedraLibrary> openFilledSampleLibrary(const QUrl& url, QString* error);

struct SampleLibraryCounts {
  int64_t documents = 0;
  int64_t pdfs = 0;  // documents with a main asset
};
SampleLibraryCounts sampleLibraryCounts(VXLedraLibrary& library);

}  // namespace qd

#endif  // QUILLDESK_IMPORT_SAMPLE_SAMPLE_PDFS_H_
