#include "Payload.h"

// The build refuses payload files of 2 GiB or more, so both lengths are positive.
const int32_t PluginModuleSize = static_cast<int32_t>(PluginModuleEnd - PluginModuleData);
const int32_t UiDescriptionSize = static_cast<int32_t>(UiDescriptionEnd - UiDescriptionData);
