// VXLedraUtil: the base of every per-library module (exchange rates, import, watched folders,
// reports, export, the sidebar builder). It holds its library weakly and gives the module one
// place to register and drop its observers as it is attached to a library or detached.
//
// Main thread only.

#ifndef QUILLDESK_LIBRARY_VX_LEDRA_UTIL_H_
#define QUILLDESK_LIBRARY_VX_LEDRA_UTIL_H_

#include <memory>

namespace qd {

class VXLedraLibrary;

class VXLedraUtil {
 public:
  VXLedraUtil() = default;
  // A module still attached when released is a module that outlived its detachment: logged
  // as a soft assertion, then detached all the same. Subclasses that override
  // removeObservers must detach in their own destructor, while their overrides still run.
  virtual ~VXLedraUtil();
  VXLedraUtil(const VXLedraUtil&) = delete;
  VXLedraUtil& operator=(const VXLedraUtil&) = delete;

  std::shared_ptr<VXLedraLibrary> library() const { return library_.lock(); }
  // Removes the observers of the present library, if any, takes the new one and registers
  // the observers for it, if any; attaching to the same library again re-registers.
  void setLibrary(const std::shared_ptr<VXLedraLibrary>& library);
  // The library's window was made (its window controller exists, not yet shown): a module
  // that works for the window readies itself. Main thread.
  virtual void libraryWindowWasMade() {}
  // The library begins to close, all of it still there: a module ends the work it has in
  // flight before its observers go. Main thread.
  virtual void libraryWillClose() {}

 protected:
  virtual void addObservers() {}
  virtual void removeObservers() {}

 private:
  std::weak_ptr<VXLedraLibrary> library_;
  bool attached_ = false;  // a library was set; the weak pointer may already have expired
};

}  // namespace qd

#endif  // QUILLDESK_LIBRARY_VX_LEDRA_UTIL_H_
