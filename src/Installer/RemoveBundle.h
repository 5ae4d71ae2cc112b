#ifndef VELMORA_REMOVEBUNDLE_H
#define VELMORA_REMOVEBUNDLE_H

#include <string>

// Removes whatever stands at the path, a full local path with backslashes: a folder with
// everything below it, or a file; when nothing stands there, nothing happens. A link
// (symbolic link or junction) at the path or anywhere below it is removed as a link:
// what it names is never entered, changed or deleted. The folders above the path are
// used as they are, links included.
// Throws std::filesystem::filesystem_error with the system's reason: "cannot remove all"
// while the folder is emptied, with the path and the entry that could not be removed;
// "cannot remove" when the path itself could not be removed. A link that the system
// cannot remove without following it (see RemoveBundle.cpp) is such a failure too,
// and is left as it was.
void RemoveBundle(const std::wstring& path);

// Called with each entry's path and the attributes that the system gave for it, and
// returns those that the removal goes by. Only the tests set it, to show an entry as
// Windows shows a symbolic link or junction, which Wine cannot make; it is empty
// otherwise.
extern unsigned long (*g_entryAttributesHook)(const std::wstring& path,
                                              unsigned long attributes);

#endif
