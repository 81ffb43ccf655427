/*
 * Gives pointers to two function-local statics that outlive every call; callers share them and
 * must not delete them.
 */
#include "elements/ElementAppSettings.h"

#include "app/QuorXPSApp.h"
#include "elements/IsotopeMassTable.h"

CElementAppSettings* GetElementAppSettings()
{
    static CElementAppSettings settings;
    return GetQuorXPSApp() ? &settings : nullptr;
}

CIsotopeMassTable* GetAppIsotopeMassTable()
{
    static CIsotopeMassTable table;
    return GetQuorXPSApp() ? &table : nullptr;
}
