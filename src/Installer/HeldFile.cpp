/*
 * Reads a handle's final path by asking its size, then filling a buffer, and marks what a handle
 * holds for deletion on last close.
 */
#include "HeldFile.h"

bool FinalPathOf(HANDLE handle, std::wstring& finalPath)
{
    const DWORD needed = GetFinalPathNameByHandleW(handle, NULL, 0, VOLUME_NAME_DOS);
    if ( needed == 0 )
        return false;
    finalPath.assign(needed, L'\0');
    const DWORD length = GetFinalPathNameByHandleW(handle, &finalPath[0], needed,
                                                   VOLUME_NAME_DOS);
    // A length reaching the buffer size means the name no longer fit, so it is refused.
    if ( length == 0 || length >= needed )
        return false;
    finalPath.resize(length);
    return true;
}

bool DeleteWhenClosed(HANDLE handle)
{
    FILE_DISPOSITION_INFO disposition;
    disposition.DeleteFile = TRUE;
    return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                      sizeof(disposition));
}
