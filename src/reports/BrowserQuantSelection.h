// The selection of a browser view as the quantification reports read it.
#pragma once

#include "quant_report/QuantSelection.h"

class CBrowserView;

// Every browser row in order with its selected cells; the row label of a
// cell is the list's text of its line, "Unknown" when the line is not listed.
QuantSelection MakeQuantSelection(CBrowserView& view);
