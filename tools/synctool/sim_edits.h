// The edits of the sync simulation: what a user does to a library, drawn at random from one
// generator so that a seed repeats a run. New records get uids from the generator too.

#ifndef QUILLDESK_TOOLS_SYNCTOOL_SIM_EDITS_H_
#define QUILLDESK_TOOLS_SYNCTOOL_SIM_EDITS_H_

#include "sim_device.h"

#include <QString>

#include <random>

namespace qd::synctool {

using SimRandom = std::mt19937_64;

// A uid in the form of qyUUID's, from random.
QString simulatedUid(SimRandom& random);

// One random edit of the device's main context (several keys of one record at times);
// nothing is reported or saved.
void makeRandomEdit(SimDevice& device, SimRandom& random);

}  // namespace qd::synctool

#endif  // QUILLDESK_TOOLS_SYNCTOOL_SIM_EDITS_H_
