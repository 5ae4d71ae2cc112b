#ifndef VELMORA_SCRIPTRUNNER_H
#define VELMORA_SCRIPTRUNNER_H

// Writes the commands into a command script in the user's temporary folder and starts
// it with administrator rights and no window, without waiting for it. Throws
// std::filesystem::filesystem_error when the temporary folder cannot be found or the
// script cannot be written anew; the script is never started then.
void RunElevatedScript(const char* commands);

#endif
