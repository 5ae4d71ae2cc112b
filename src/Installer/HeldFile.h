#ifndef VELMORA_HELDFILE_H
#define VELMORA_HELDFILE_H

#include <string>

#include <windows.h>

// What the installer asks of a file or folder through a handle that it holds, rather
// than through its name: a name may lead elsewhere by the time it is used, the handle
// stays with what was opened.

// The system's own name of what the handle holds, links resolved, with a drive letter
// where there is one ("\\?\C:\..."). (Wine cannot give the device form on a file system
// that its mount manager does not know.) False, with the system's reason kept for
// GetLastError, when the system cannot tell.
bool FinalPathOf(HANDLE handle, std::wstring& finalPath);

// Marks what the handle holds for deletion when its last handle is closed; false, with
// the system's reason kept, when the system refuses.
bool DeleteWhenClosed(HANDLE handle);

#endif
