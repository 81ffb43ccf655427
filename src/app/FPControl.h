// The floating-point environment the application keeps, for code that
// restores it and needs nothing else of the application.
#pragma once

// CQuorXPSApp::RestoreFPControl.
void RestoreAppFPControl();
