// "Browser Operations": what the spectrum view's propagation commands copy
// from a source block to the blocks selected in all open files, and which
// quantification report follows. It lists those blocks when it is made and
// says whether all of them match the source by species and transition.
#pragma once

#include "platform/Dialog.h"

#include <string>
#include <vector>

class CVamasBlock;

class CBrowserOperations : public qx::CDialog {
public:
    enum : int {
        kIdd = 152,
        kListId = 1371,
        kRegionsId = 1179,
        kComponentsId = 1180,
        kProcessingId = 1181,
        kMatchSpeciesId = 1182,
        kAutoFitId = 1183,
        kRegionErrorBarsId = 1331,
        kCompErrorBarsId = 1332,
        kSourceId = 1374,
        kAnnotationId = 1375,
        kFirstQuantId = 1452,
    };

    explicit CBrowserOperations(const CVamasBlock* source_block);
    bool OnInitDialog() override;
    void DoDataExchange(qx::CDataExchange& dx) override;

    void FillBlockList();
    // A list cell: the block identifier, the file label when both lists
    // agree in length; a blank otherwise and for 1024 characters or more.
    std::string CellText(int row, int column) const;
    // The quantification report after propagation, kept while the program
    // runs: 0 none, 1 regions, 2 components, 3 combined.
    static int& QuantificationChoice();

    std::vector<std::string> m_block_ids;
    std::vector<std::string> m_file_labels;
    bool m_components = false;
    bool m_processing = false;
    bool m_regions = false;
    bool m_match_species = false;
    bool m_region_error_bars = false;
    std::string m_source_text;
    bool m_annotation = false;
    bool m_auto_fit = true;
    bool m_comp_error_bars = false;
    int m_item_count = 0;
    int m_column_count = 0;
    bool m_all_match = true;
    const CVamasBlock* m_source_block = nullptr;
};
