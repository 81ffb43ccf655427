// The quantification regions of a block put in order by one of their
// quantities; regions of equal keys keep their order.
#pragma once

class CVamasBlock;

void OrderRegionsByMass(CVamasBlock& block);
void OrderRegionsByPosition(CVamasBlock& block);
void OrderRegionsByConcentration(CVamasBlock& block);
// By the lower-case name without blanks.
void OrderRegionsByName(CVamasBlock& block);
