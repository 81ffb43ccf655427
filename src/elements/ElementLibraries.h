// The libraries an analysis of blocks looks lines, cross-sections,
// quantification entries and masses up in. The application hands out those
// it loaded; a test builds one from what it uses. Any of them may be null.
#pragma once

class CElementLib;
class CIsotopeMassTable;

struct CElementLibraries {
    CElementLib* main = nullptr;
    CElementLib* cross_section = nullptr;
    CElementLib* quant = nullptr;
    CElementLib* exact_mass = nullptr;
    CIsotopeMassTable* isotopes = nullptr;
};
