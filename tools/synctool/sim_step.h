// The steps a simulated device takes, run in this process or, for the crash fault, in a
// child process of this program that kills itself with SIGKILL at a chosen moment: after
// a transaction file is durable and before anything else, after the collected changes are
// written and before the store saves them, after the store saved them and before the status
// counts the file, or, in a sync run, after the applied changes are saved and before the
// status records them.

#ifndef QUILLDESK_TOOLS_SYNCTOOL_SIM_STEP_H_
#define QUILLDESK_TOOLS_SYNCTOOL_SIM_STEP_H_

#include "sim_device.h"
#include "sim_edits.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace qd::synctool {

enum class KillPoint { None, AfterFile, BeforeStoreSave, AfterStoreSave, AfterSyncSave };

// 1 to 3 random edits, reported and saved; the kill point, when given, ends the process.
void editStep(SimDevice& device, SimRandom& random, KillPoint kill = KillPoint::None);
// One sync run; the number of files it applied. AfterSyncSave ends the process.
int64_t syncStep(SimDevice& device, KillPoint kill = KillPoint::None);

// What a child process needs to take one step of a device.
struct StepRequest {
  QString deviceFolder;
  QString packageFolder;
  uint64_t seed = 0;
  int64_t now = 0;  // the device's clock, seconds since 1970
  KillPoint kill = KillPoint::None;
};

// Runs the step in a child process of this program and waits for its end; false when the
// child could not be started.
bool runStepInChild(const StepRequest& request);
// The child's side: "simulate-step" with the request's arguments. Returns only when the
// step did not kill the process.
int simulateStepCommand(const QStringList& args);

}  // namespace qd::synctool

#endif  // QUILLDESK_TOOLS_SYNCTOOL_SIM_STEP_H_
