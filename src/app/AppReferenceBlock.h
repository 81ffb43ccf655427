// The application's reference spectrum, for code that reads it and nothing
// else of the application.
#pragma once

class CVamasBlock;

// CQuorXPSApp::GetReferenceBlock of the application; null while none exists.
CVamasBlock* GetAppReferenceBlock();
