// Synthetic replicas of a fitted spectrum built from its own model (the
// region background plus the synthetic components times the dwell time):
// the model itself, its derivative, the model with Gaussian noise of the
// local residual size, or with Poisson-like noise of the data; and the new
// documents of replicas that the test data page makes from them.
#pragma once

#include "dataops/NewFileResult.h"

#include <string>
#include <vector>

class CRandom;
class CVamasBlock;
class CVamasFile;

namespace dataops {

// The replica kinds of SimulateFitData.
enum class EFitReplica { Derivative = 0, EnvelopeAndNoise = 1, Noisy = 2, Model = 3 };

// The model m = b + D sum(components) and the noise estimate s (the root
// mean square of m - y over nine points, the edge points taking their
// nearest full window) of the block; false when the block has no region,
// no background of its length, no positive dwell time or fewer than 2 points.
bool FitModel(const CVamasBlock& block, std::vector<double>& model, std::vector<double>& noise);

// Replaces the block's data by a replica (`type` 0 to 3) and its saved
// unprocessed copy by the result; false, with nothing created, on failure.
// The generator is the process-wide one unless `random` is given.
bool SimulateFitData(CVamasBlock& block, int type, CRandom* random = nullptr);
// data = m + sqrt(|y|) g with one standard normal deviate per point.
bool SimulatePoissonData(CVamasBlock& block, CRandom* random = nullptr);

enum class EReplicaDocument { Sim, Data, PoissonData };

// 1 ("MC Sim") or 200 replicas of `active` (a block of `file`) in a new file
// named after `title` with "_sim"; nothing when a replica fails.
CNewFileResult MonteCarloReplicas(const CVamasFile& file, const CVamasBlock& active, EReplicaDocument kind,
                                  const std::string& title, CRandom* random = nullptr);
// One replica per tile block: the first derivative of its own model, without
// regions and components, named with "_envelope_diff".
CNewFileResult DiffSyntheticEnvelope(const CVamasFile& file, const std::vector<int>& tile_blocks,
                                     const std::string& title);

}  // namespace dataops
