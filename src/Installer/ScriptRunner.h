#ifndef VELMORA_SCRIPTRUNNER_H
#define VELMORA_SCRIPTRUNNER_H

#include <string>

// Writes the commands into a command script in the user's temporary folder, runs it
// through the system's command interpreter with the installer's administrator rights and
// no window, and waits for it to end. The script is checked from its writing: it is held
// against writing, deleting and renaming from before its content is read back and
// compared until it has ended, so only the commands given here ever run. Throws
// std::filesystem::filesystem_error naming the script's path when the temporary folder
// cannot be found, the script cannot be written anew or was changed (it is then never
// started), when its path cannot be handed to the interpreter safely, when it cannot be
// started, or when it ends with an exit code other than 0.
void RunElevatedScript(const char* commands);

// How the held script's final path is handed to the interpreter: with "\\?\" taken off
// a drive-letter path. A path without a drive letter, one holding "%", or one that
// Windows would read as another path is refused, with the reason.
struct InterpreterPath
{
    std::wstring path;      // what the interpreter is given; empty when refused
    const char* refusal;    // why the path is refused; null when it is accepted
    unsigned long reason;   // the Windows error code that goes with the refusal
};

InterpreterPath PathForInterpreter(const std::wstring& finalPath);

// Called with the script's path after the script was written and closed and before it
// is held: the moment in which another program of the user could still change it. Only
// the tests set it, to be that program; it is empty otherwise.
extern void (*g_scriptWrittenHook)(const std::wstring& scriptPath);

#endif
