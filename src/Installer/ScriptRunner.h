#ifndef VELMORA_SCRIPTRUNNER_H
#define VELMORA_SCRIPTRUNNER_H

// Writes the commands into a command script in the user's temporary folder, starts it
// with administrator rights and no window, and waits for it to end. The script is held
// against writing, deleting and renaming from before its content is checked until it
// has ended, so only the commands given here ever run. Throws
// std::filesystem::filesystem_error naming the script's path when the temporary folder
// cannot be found, the script cannot be written anew or was changed (it is then never
// started), when it cannot be started, or when it ends with an exit code other than 0.
void RunElevatedScript(const char* commands);

#endif
