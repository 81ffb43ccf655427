// The block fields the text converters set on each spectrum they build, in
// one place: fill the fields, then Apply them to a block.
#pragma once

#include "vamas/VamasVocabulary.h"

#include <string>

class CVamasBlock;

struct CBlockFields {
    std::string source_label = "Sync";
    double source_energy = 0.0;
    std::string abscissa_label = "Kinetic Energy";
    e_units abscissa_units = kUnitsEV;
    int technique = kTechniqueXPS;
    double collection_time = 1.0;
    int scans = 1;
    bool set_pass_energy = false;
    double pass_energy = 0.0;
    std::string block_id;
    std::string sample_id;
    std::string species;
    std::string transition = " ";
    double abscissa_start = 0.0;
    double abscissa_step = 1.0;

    void Apply(CVamasBlock& block) const;
};
