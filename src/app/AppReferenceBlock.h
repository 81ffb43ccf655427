// The application's reference spectrum, for code that reads it and nothing
// else of the application.
#pragma once

class CVamasBlock;
class CVamasExp;

// CQuorXPSApp::GetReferenceBlock of the application; null while none exists.
CVamasBlock* GetAppReferenceBlock();
// CQuorXPSApp::GetReferenceScanMode; 0 without an application.
int GetAppReferenceScanMode();
// CQuorXPSApp::SetReferenceBlock; false without an application.
bool SetAppReferenceBlock(const CVamasBlock& block, const CVamasExp& header);
