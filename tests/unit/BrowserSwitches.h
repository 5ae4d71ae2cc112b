#ifndef VELMORA_BROWSERSWITCHES_H
#define VELMORA_BROWSERSWITCHES_H

#include <wx/string.h>

#include <string>
#include <vector>

#include <wx/msw/wrapwin.h>

// What the link tests change on the way from the link to the browser: the program that
// the shell starts for https addresses, that association itself, and the way to the
// desktop's shell. Each change is undone when its object goes; what a test that was
// stopped half-way leaves behind, BrowserLeftovers() names.

// Sets a registry value while it lives; puts back what was there.
class RegistryValueOverride
{
public:
    RegistryValueOverride(HKEY root, const wchar_t* key, const wchar_t* name,
                          const std::wstring& value);
    ~RegistryValueOverride();

    bool IsSet() const { return m_set; }

private:
    RegistryValueOverride(const RegistryValueOverride&) = delete;
    RegistryValueOverride& operator=(const RegistryValueOverride&) = delete;

    bool Set(const std::wstring& value);

    HKEY m_root;
    std::wstring m_key;
    std::wstring m_name;
    std::wstring m_old;
    bool m_had;
    bool m_set;
};

// record_browser.exe, beside the tests, as the program that the shell starts for https
// addresses while it lives. Wine's shell takes that program from the machine's classes
// (HKLM\Software\Classes) alone.
class RecordingBrowser
{
public:
    struct Start
    {
        wxString address;
        wxString parent;    // the image path of the program that started the browser
    };

    RecordingBrowser();
    ~RecordingBrowser();

    bool IsRegistered() const { return m_command.IsSet(); }

    // Every start so far, in order.
    std::vector<Start> Starts() const;

private:
    std::wstring m_record;
    RegistryValueOverride m_command;
};

// Removes the machine's association of https addresses while it lives, keeping a copy
// under the current user to put back afterwards.
class HttpsAssociationRemoved
{
public:
    HttpsAssociationRemoved();
    ~HttpsAssociationRemoved();

    // Saved, and no longer seen among the classes.
    bool IsRemoved() const;

private:
    bool m_saved;
};

// The desktop's shell cannot be reached while it lives: the class of the shell's list
// of windows, the way in to it, is treated as a class that nobody registered.
class ShellUnreachable
{
public:
    ShellUnreachable();
    ~ShellUnreachable();

    bool IsSet() const { return m_set; }

private:
    bool m_set;
};

// What these changes left behind when a test was stopped half-way, one line each; empty
// when nothing.
std::string BrowserLeftovers();

#endif
