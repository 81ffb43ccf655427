// Percentage concentration profiles of every open file: for each browser
// whose spectrum view has an active tile and whose selection is not empty,
// the profiles of the browser row holding the tile's first block.
#pragma once

#include <string>
#include <vector>

class IOpenBrowsers;

class CSimsAllFilesProfiles {
public:
    // One entry per browser that would give profiles: the file label and
    // the identifier of the active tile's first block.
    static void ListSources(IOpenBrowsers& open, std::vector<std::string>& file_labels,
                            std::vector<std::string>& block_ids);
    // Makes the profiles of every such browser first, then opens each in a
    // new document named after its source ("_%AtConc.vms" or
    // "_%MassConc.vms"); the number of documents opened.
    static int Create(IOpenBrowsers& open, bool mass_percent, bool nanometres);
};
