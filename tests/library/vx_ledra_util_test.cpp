/*
 * Checks how a module attached to a library pairs adding and removing its observers, by counting
 * both calls while the module is moved between libraries, detached, or outlives its library.
 */
#include "library/vx_ledra_util.h"

#include <gtest/gtest.h>

#include "library_test_support.h"

namespace qd::testing {
namespace {

class CountingModule : public VXLedraUtil {
 public:
  // Detaches here because virtual calls from the base destructor would no longer reach the
  // removeObservers of this class.
  ~CountingModule() override { setLibrary(nullptr); }
  int added = 0;
  int removed = 0;

 protected:
  void addObservers() override { ++added; }
  void removeObservers() override { ++removed; }
};

TEST(VXLedraUtilTest, MovingBetweenLibrariesRemovesOnceAndAddsOnce) {
  std::shared_ptr<VXLedraLibrary> a = VXLedraLibrary::create();
  std::shared_ptr<VXLedraLibrary> b = VXLedraLibrary::create();
  CountingModule module;
  module.setLibrary(a);
  EXPECT_EQ(module.added, 1);
  module.setLibrary(b);
  EXPECT_EQ(module.removed, 1);
  EXPECT_EQ(module.added, 2);
  EXPECT_EQ(module.library(), b);
  module.setLibrary(nullptr);
  EXPECT_EQ(module.removed, 2);
  EXPECT_EQ(module.added, 2);
  EXPECT_EQ(module.library(), nullptr);
}

TEST(VXLedraUtilTest, HoldsItsLibraryWeakly) {
  CountingModule module;
  std::weak_ptr<VXLedraLibrary> gone;
  {
    std::shared_ptr<VXLedraLibrary> library = VXLedraLibrary::create();
    gone = library;
    module.setLibrary(library);
  }
  EXPECT_TRUE(gone.expired());
  EXPECT_EQ(module.library(), nullptr);
  module.setLibrary(nullptr);
  // Detaching still counts one removal although the library is already gone, so removeObservers
  // must cope with a null library.
  EXPECT_EQ(module.removed, 1);
}

}  // namespace
}  // namespace qd::testing
