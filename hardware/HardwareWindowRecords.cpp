/*
 * Copies the listed devices and the setup in use into a snapshot that later changes don't touch.
 */
#include "hardware/HardwareWindowRecords.h"

HardwareDialogInfo makeHardwareDialogInfo (HardwareLayer& layer, const HardwareSetup& setupInUse)
{
    HardwareDialogInfo info;
    for (auto& d : listHardwareDevices (layer))
        info.devices.push_back ({ d.name, d.numInputs, d.numOutputs, d.isVirtualCable });
    info.setup = setupInUse;
    return info;
}
