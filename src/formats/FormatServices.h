// The services the converters offer the model, registered once at start-up
// by the program (and by the test programs).
#pragma once

namespace qx {

// Installs the vendor transmission-file reader into the model.
void RegisterFormatServices();

}  // namespace qx
