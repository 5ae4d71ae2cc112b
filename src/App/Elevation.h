#ifndef VELMORA_ELEVATION_H
#define VELMORA_ELEVATION_H

class wxString;

// Whether this process runs with raised administrator rights. A query that fails
// counts as not elevated.
bool ProcessIsElevated();

// Asks Windows to start the executable again with raised rights (its elevation
// prompt), without arguments and in a normal window; does not wait for it.
void RestartElevated(const wxString& executablePath);

// The two calls that start-up makes. They are the real ones above; only the tests
// replace them, since Wine reports every process as elevated.
struct ElevationCalls
{
    bool (*isElevated)();
    void (*restartElevated)(const wxString& executablePath);
};

extern ElevationCalls g_elevationCalls;

#endif
