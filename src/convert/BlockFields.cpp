/*
 * Copies the collected fields into a block through its setters, overwriting what the block held.
 * The pass energy is the exception: unless set_pass_energy is on, the block keeps its own value.
 */
#include "convert/BlockFields.h"

#include "vamas/VamasBlock.h"

void CBlockFields::Apply(CVamasBlock& block) const
{
    block.SetAnalysisSourceLabel(source_label);
    block.SetSourceEnergy(source_energy);
    block.SetAbscissaLabel(abscissa_label);
    block.SetAbscissaUnits(abscissa_units);
    block.SetTechnique(technique);
    block.SetSignalCollectionTime(collection_time);
    block.SetNumberOfScans(scans);
    if (set_pass_energy)
        block.SetAnalyserPassEnergy(pass_energy);
    block.SetBlockIdentifier(block_id);
    block.SetSampleIdentifier(sample_id);
    block.SetSpeciesLabel(species);
    block.SetTransitionLabel(transition);
    block.SetAbscissaStart(abscissa_start);
    block.SetAbscissaIncrement(abscissa_step);
}
