#ifndef VELMORA_PAYLOAD_H
#define VELMORA_PAYLOAD_H

#include <cstdint>

// The two files that the installer carries, linked into the program unchanged by the
// build (see payload/). Each runs from its start symbol up to its end symbol.
extern "C" const unsigned char PluginModuleData[];
extern "C" const unsigned char PluginModuleEnd[];
extern "C" const unsigned char UiDescriptionData[];
extern "C" const unsigned char UiDescriptionEnd[];

extern const int32_t PluginModuleSize;
extern const int32_t UiDescriptionSize;

#endif
