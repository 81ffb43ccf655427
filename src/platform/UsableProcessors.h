// How many processors the process may run on: those of its affinity mask
// (taskset, cgroup cpusets), not all those the machine has; at least 1.
#pragma once

namespace qx {

int UsableProcessors();

}  // namespace qx
