#ifndef VELMORA_ELEVATION_H
#define VELMORA_ELEVATION_H

class wxString;
struct HINSTANCE__;
struct HWND__;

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

// The shell call with which RestartElevated asks for the restart: ShellExecuteW. Only a
// test replaces it, with one that notes the verb before it calls the shell, since Wine
// starts a program the same way whatever verb it is given.
typedef HINSTANCE__* (__stdcall *ShellExecuteCall)(HWND__* owner, const wchar_t* verb,
                                                   const wchar_t* file,
                                                   const wchar_t* parameters,
                                                   const wchar_t* folder, int show);
extern ShellExecuteCall g_shellExecute;

#endif
