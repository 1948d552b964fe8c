// Sample libraries for tests that need a library full of documents with their PDFs (window
// tests, screenshots): made once per seed and process, each opened with its PDFs made.

#ifndef QUILLDESK_TESTS_SUPPORT_SAMPLE_LIBRARY_H_
#define QUILLDESK_TESTS_SUPPORT_SAMPLE_LIBRARY_H_

#include <QDate>
#include <QUrl>
#include <cstdint>
#include <memory>

namespace qd {
class VXLedraLibrary;
}

namespace qd::testing {

// The package of the seed's sample library (250 documents, English, reference date
// 2024-06-30), written at the first call for that seed into a folder that lives as long as
// the process. Tests that change the library change it for the later ones.
QUrl samplePackage(uint32_t seed);

// That package opened without window, its records read and its PDFs made; the caller
// closes it. Fails the test, giving none, when it cannot be opened.
std::shared_ptr<VXLedraLibrary> openSampleLibrary(uint32_t seed);

}  // namespace qd::testing

#endif  // QUILLDESK_TESTS_SUPPORT_SAMPLE_LIBRARY_H_
