// Reads what a window shows, from outside its program, for the end-to-end tests: the
// wizard's controls tell which page it is on, a message box's text tells what it says.
//   window_text <title> <output file>
// For every visible top-level window with exactly that title, writes a line "window"
// and then one line per control below it: class, id, check state (0 or 1 for a check
// box, empty otherwise) and text, separated by tabs, in UTF-8. Each window is read once
// its thread has handled what was sent to it before. Tabs and line breaks in a
// text are written as \t, \r and \n. Exits 0 when such a window was found, 1 otherwise.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{

std::string Utf8(const std::wstring& text)
{
    std::string escaped;
    for ( wchar_t c : text )
    {
        switch ( c )
        {
            case L'\t': escaped += "\\t"; break;
            case L'\r': escaped += "\\r"; break;
            case L'\n': escaped += "\\n"; break;
            case L'\\': escaped += "\\\\"; break;
            default:
            {
                char buffer[8];
                const int length = WideCharToMultiByte(CP_UTF8, 0, &c, 1, buffer,
                                                       sizeof(buffer), NULL, NULL);
                escaped.append(buffer, length > 0 ? length : 0);
            }
        }
    }
    return escaped;
}

std::wstring TextOf(HWND window)
{
    std::vector<wchar_t> buffer(GetWindowTextLengthW(window) + 1);
    const int length = GetWindowTextW(window, buffer.data(), static_cast<int>(buffer.size()));
    return std::wstring(buffer.data(), length > 0 ? length : 0);
}

struct Search
{
    std::wstring title;
    std::string lines;
    bool found = false;
};

BOOL CALLBACK AddControl(HWND control, LPARAM param)
{
    Search& search = *reinterpret_cast<Search*>(param);
    wchar_t className[256] = L"";
    GetClassNameW(control, className, 256);
    std::string checked;
    const LONG_PTR kind = GetWindowLongPtrW(control, GWL_STYLE) & BS_TYPEMASK;
    DWORD_PTR state = 0;
    if ( lstrcmpiW(className, L"Button") == 0 &&
         (kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX) &&
         SendMessageTimeoutW(control, BM_GETCHECK, 0, 0, SMTO_NORMAL, 5000, &state) )
        checked = state == BST_CHECKED ? "1" : "0";
    search.lines += Utf8(className) + "\t" + std::to_string(GetDlgCtrlID(control)) + "\t" +
                    checked + "\t" + Utf8(TextOf(control)) + "\n";
    return TRUE;
}

BOOL CALLBACK AddWindow(HWND window, LPARAM param)
{
    Search& search = *reinterpret_cast<Search*>(param);
    if ( IsWindowVisible(window) && TextOf(window) == search.title )
    {
        // Returns once the window's thread takes messages again: a handler that was
        // running when we asked has returned, and the controls read below are its result.
        DWORD_PTR ignored = 0;
        SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &ignored);
        search.found = true;
        search.lines += "window\n";
        EnumChildWindows(window, AddControl, param);
    }
    return TRUE;
}

} // anonymous namespace

int main()
{
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if ( argc != 3 )
        return 2;

    Search search;
    search.title = argv[1];
    EnumWindows(AddWindow, reinterpret_cast<LPARAM>(&search));

    FILE* out = _wfopen(argv[2], L"wb");
    if ( !out )
        return 3;
    fputs(search.lines.c_str(), out);
    fclose(out);
    return search.found ? 0 : 1;
}
