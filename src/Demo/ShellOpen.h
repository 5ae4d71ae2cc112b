#ifndef VELMORA_SHELLOPEN_H
#define VELMORA_SHELLOPEN_H

#include <wx/string.h>

// What came of asking the desktop's shell to open an address: opened, or the call that
// failed and what it returned.
struct ShellOpenResult
{
    bool opened;
    const char* failedCall;     // NULL when opened
    long result;                // the failed call's HRESULT

    // The failed call and its result, with the system's text for it where it has one.
    wxString Reason() const;
};

// Hands the address to the shell of the signed-in user's desktop, which opens it as if
// the user had, so that the browser it starts runs with the user's own rights and not
// with this elevated program's. Starts nothing itself, whatever fails. COM must be
// initialised on the calling thread.
ShellOpenResult OpenThroughDesktopShell(const wxString& address);

#endif
