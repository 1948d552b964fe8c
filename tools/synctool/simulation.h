// The multi-device sync simulation: N devices, each with its own local storage, edit one
// library and sync at random moments, drawn from one seed; one device rebuilds its local
// store from the change log on the way. At the end every device syncs until nothing new
// arrives, and the run holds only when
//   - every device's store dump equals every other's and that of a device rebuilt afresh
//     from the package,
//   - two more sync rounds on every device write no file,
//   - every edit a device saved is in the final library unless a newer edit of the same
//     key won over it,
//   - every asset URL in the library names a file in the package with the bytes it names.
//
// Faults (any of them): torn and reorder deliver the files of a device to the others'
// copies of the package cut short first or out of order (package_courier.h); crash kills a
// device process at chosen moments of a step (sim_step.h); skew sets every device's clock
// up to three days off; busy gives imports whose documents stay busy for a while, and
// reopenings that reset only the device's own; remove takes rows out of the store outright;
// readonly makes a device's folder in the package refuse its files for a while; restore
// puts back an older copy of a device's local storage (its home), as a backup would.

#ifndef QUILLDESK_TOOLS_SYNCTOOL_SIMULATION_H_
#define QUILLDESK_TOOLS_SYNCTOOL_SIMULATION_H_

#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace qd::synctool {

struct SimulationOptions {
  int devices = 3;
  int ops = 300;
  uint64_t seed = 1;
  QSet<QString> faults;  // of kSimulationFaults
  QString dir;           // kept when given; a temporary folder otherwise
};

inline const QStringList kSimulationFaults = {
    QStringLiteral("torn"), QStringLiteral("reorder"),  QStringLiteral("crash"),   QStringLiteral("skew"),
    QStringLiteral("busy"), QStringLiteral("readonly"), QStringLiteral("restore"), QStringLiteral("remove")};

// The options of "simulate --devices N --ops N --seed S [--faults LIST] [--dir DIR]";
// nothing, with the reason in error, when they do not parse.
std::optional<SimulationOptions> simulationOptions(const QStringList& args, QString* error);
// Runs the simulation; 0 when every check holds, else 1 after printing the first fault.
int simulate(const SimulationOptions& options);

}  // namespace qd::synctool

#endif  // QUILLDESK_TOOLS_SYNCTOOL_SIMULATION_H_
